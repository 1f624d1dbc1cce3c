# Run by cpack between staging the files and making the .deb: turns the staged install into a Debian game.
set(staged "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

# Debian keeps the programs of games in /usr/games (its share/zorbix is found from there as from bin/).
file(MAKE_DIRECTORY "${staged}/games")
file(RENAME "${staged}/bin/zorbix" "${staged}/games/zorbix")
file(GLOB left_in_bin "${staged}/bin/*")
if(left_in_bin)
  message(FATAL_ERROR "deb-stage.cmake: more than the game in bin/: ${left_in_bin}")
endif()
file(REMOVE_RECURSE "${staged}/bin")
# Stripped as Debian's own packages are (dh_strip): the symbols, and the compiler's notes as well.
execute_process(COMMAND "${CPACK_ZORBIX_STRIP}" --remove-section=.comment --remove-section=.note
                        --strip-unneeded "${staged}/games/zorbix" COMMAND_ERROR_IS_FATAL ANY)

# libSDL-1.2.so.0's symbols file names classic SDL (libsdl1.2debian) first, and apt would install that
# for the game; dpkg-shlibdeps runs in the staging directory and lets debian/shlibs.local there override
# it, so the package depends on sdl12-compat's libSDL-1.2.so.0 instead. cpack removes debian/ afterwards.
file(COPY "${CPACK_ZORBIX_SHLIBS_LOCAL}" DESTINATION "${CPACK_TEMPORARY_DIRECTORY}/debian")

# What lintian notes and why it stands, in the file itself.
file(MAKE_DIRECTORY "${staged}/share/lintian/overrides")
file(COPY_FILE "${CPACK_ZORBIX_LINTIAN_OVERRIDES}" "${staged}/share/lintian/overrides/zorbix")
