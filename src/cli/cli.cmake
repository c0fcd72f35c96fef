# The synchronisation command of varnok-cli.
target_sources(varnok-cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SyncCommand.cpp)
target_link_libraries(varnok-cli PRIVATE varnok_sync)
