// check_levels: checks every level file of a directory (default "levels") and reports each fault with
// its file and line; exits 0 when the whole set is sound, 1 otherwise.
#include <cstdio>
#include <cstring>

#include "board/levelfile.h"

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0))) {
        fprintf(stderr, "usage: %s [levels directory]\n", argv[0]);
        return argc > 2 ? 1 : 0;
    }
    const char* directory = argc == 2 ? argv[1] : "levels";
    int level_count = 0;
    int faults = levelfile_CheckSet(directory, stdout, &level_count);
    printf("%s: %d level%s checked, %d fault%s\n", directory, level_count, level_count == 1 ? "" : "s",
           faults, faults == 1 ? "" : "s");
    return faults == 0 ? 0 : 1;
}
