# The replay's run is tested over targets of the tests' own.
target_link_libraries(${target} PRIVATE zav_fuzz_replay_run)
