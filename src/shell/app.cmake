# The main window and the program. Included from this folder's CMakeLists.txt.
add_library(varnok_mainwindow STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ErrorReporter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ManualPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreferencesPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VarnokApplication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VersionStaticText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WheelRouter.cpp)
target_include_directories(varnok_mainwindow PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(varnok_mainwindow PUBLIC varnok_browse varnok_sync_ui varnok_shell varnok_widgets varnok_catalogue Qt6::Widgets)
target_compile_definitions(varnok_mainwindow PRIVATE
  VARNOK_PRODUCT_NAME="${PROJECT_NAME}" VARNOK_FILE_VERSION="${PROJECT_VERSION}")
set_target_properties(varnok_mainwindow PROPERTIES AUTOMOC ON)

add_executable(varnok ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(varnok PRIVATE varnok_mainwindow)
if(DEFINED VARNOK_BIN_DIR)
  set_target_properties(varnok PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VARNOK_BIN_DIR})
endif()
add_dependencies(varnok template_catalogue)
