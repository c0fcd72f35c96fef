# The data module, the editing rules and the schema upgrade.
add_library(varnok_catalogue STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ArcRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CatalogueLocation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DBUpdater.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SQLUpdate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UArc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UArc.h)
target_include_directories(varnok_catalogue PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(varnok_catalogue PUBLIC varnok_fb varnok_data varnok_settings)
