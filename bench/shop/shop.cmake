# Shop benchmarks against MariaDB, the tunnel under php -S and an FTP server,
# all started on 127.0.0.1 by the shop test support and stopped at the end:
#   shop-roundtrips  reading the whole shop and writing one product
#   sync-publish     publishing through the synchronisation engine

target_sources(varnok-bench PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MariaDbClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShopBenchServers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShopBenchUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShopFiller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShopItemWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShopRoundTripsBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatementCapture.cpp
)
target_link_libraries(varnok-bench PRIVATE varnok_sync_remote varnok_shop_testsupport)

# The engine's benchmark runs varnok-gen from the same folder, which needs
# the template catalogue.
target_sources(varnok-bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SyncPublishBench.cpp)
target_link_libraries(varnok-bench PRIVATE varnok_sync_engine)
add_dependencies(varnok-bench varnok-gen template_catalogue)
