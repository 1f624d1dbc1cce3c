# Run by cpack before it installs into its staging directory: builds the game alone, since the install
# step no longer builds the tests, tools and benchmarks of `all` (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY).
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${CPACK_ZORBIX_BUILD_DIR}" --target zorbix
                COMMAND_ERROR_IS_FATAL ANY)
