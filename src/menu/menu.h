// The main menu and its pages.
#pragma once

enum {
    PAGE_MAIN = 1,
    PAGE_SINGLE = 2,
    PAGE_MULTI = 3,
    PAGE_VS_CPU = 7,
    PAGE_NETWORK = 8,
    PAGE_JOIN = 9,
    PAGE_HOST = 10
};

extern int menu_page;

void MainMenu();
