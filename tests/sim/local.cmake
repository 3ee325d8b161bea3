# The test add-ons: real shared libraries that the tests copy into a data
# folder's modules folder, one in C++ and one in C.
add_library(zav_test_resident_addon MODULE ${CMAKE_CURRENT_LIST_DIR}/addons/resident_addon.cpp)
add_library(zav_test_transient_addon MODULE ${CMAKE_CURRENT_LIST_DIR}/addons/transient_addon.c)
foreach(addon zav_test_resident_addon zav_test_transient_addon)
  target_include_directories(${addon} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${addon} PRIVATE zav_options)
  add_dependencies(${target} ${addon})
endforeach()
target_compile_definitions(${target} PRIVATE
  ZAV_RESIDENT_ADDON="$<TARGET_FILE:zav_test_resident_addon>"
  ZAV_TRANSIENT_ADDON="$<TARGET_FILE:zav_test_transient_addon>")
# The add-on is also tried in the running program.
add_dependencies(${target} zavedit)
target_compile_definitions(${target} PRIVATE ZAV_ZAVEDIT_PATH="$<TARGET_FILE:zavedit>")
# The moving-map tests draw into a scene frame; they and the overlay's frames
# compare golden images.
target_sources(${target} PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../render/scene_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../render/golden_image.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../render)
