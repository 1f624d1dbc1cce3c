// The JOIN SERVER page: the typed address of the host, and CONNECT.
#pragma once

#include "menu/menu.h"

extern const MenuPage join_page;
