# The data module, the editing rules and the schema upgrade.
add_library(varnok_catalogue STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CatalogueLocation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DBUpdater.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SQLUpdate.cpp)
target_include_directories(varnok_catalogue PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(varnok_catalogue PUBLIC varnok_fb varnok_settings)
