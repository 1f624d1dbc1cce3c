// The HOST SERVER page: waits for the other player to connect.
#pragma once

#include "menu/menu.h"

extern const MenuPage host_page;
