# The built-in brush files: byte arrays in dizov_file behind kelm::FindResource, and the program
# that draws the tips and textures among them.
set(_assets ${PROJECT_SOURCE_DIR}/tools/brush_assets/files)
set(_resources
  VLI_BMP_HIRAFUDE|brush_bitmap/bb_hirafude_rnd.png VLI_BMP_FLOWER|brush_bitmap/bb_flower.png
  VLI_BMP_LEAF|brush_bitmap/bb_leaf.png VLI_BMP_LEAF2|brush_bitmap/bb_leaf2.png
  VLI_BMP_PARTICLE|brush_bitmap/bb_particle.png VLI_BMP_ARROW|brush_bitmap/bb_arrow.png
  VLI_BMP_RAMEN|brush_bitmap/bb_ramen.png VLI_BMP_STALK|brush_bitmap/bb_stalk.png
  VLI_BMP_STALK2|brush_bitmap/bb_stalk2.png VLI_BMP_STALK3|brush_bitmap/bb_stalk3.png
  VLI_BMP_STAR|brush_bitmap/bb_star.png VLI_BMP_STAR2|brush_bitmap/bb_star2.png
  VLI_BMP_STAR3|brush_bitmap/bb_star3.png VLI_BMP_WATER|brush_bitmap/bb_water.png
  VLI_BS_BICHU|brush_script/bichu.bs VLI_BS_MOCO|brush_script/moco.bs
  VLI_BS_KAKEAMI|brush_script/kakeami.bs VLI_BS_MARKER|brush_script/marker.bs
  VLI_BS_OSAGE|brush_script/osage.bs VLI_BS_MIZUTAMA|brush_script/mizutama.bs
  VLI_BS_SYMMROT|brush_script/symm_rot.bs VLI_BS_SYMMROT2|brush_script/symm_rot2.bs
  VLI_BS_SYMMX|brush_script/symm_x.bs VLI_BS_THORN|brush_script/thorn.bs
  VLI_BS_SPHERE|brush_script/sphere.bs VLI_BS_STRIPE|brush_script/stripe_new.bs
  VLI_BS_SEAWEED|brush_script/seaweed.bs
  VLI_TEX_CANVAS|brush_texture/preset_canvas.vlp VLI_TEX_CLOTH|brush_texture/preset_cloth.vlp
  VLI_TEX_NOISE|brush_texture/preset_noise.vlp VLI_TEX_NOISE2|brush_texture/preset_noise2.vlp
  VLI_TEX_SKETCH|brush_texture/preset_sketch.vlp)
set(_list)
set(_depends)
foreach(_r IN LISTS _resources)
  string(REPLACE "|" ";" _pair "${_r}")
  list(GET _pair 0 _name)
  list(GET _pair 1 _file)
  list(APPEND _list "${_name}|${_assets}/${_file}")
  list(APPEND _depends "${_assets}/${_file}")
endforeach()
set(_out ${PROJECT_BINARY_DIR}/generated/brush_resources_data.cpp)
# The list goes through a file: a CMake list does not survive a command line intact.
set(_list_file ${PROJECT_BINARY_DIR}/generated/brush_resources.list)
string(REPLACE ";" "\n" _list_text "${_list}")
file(CONFIGURE OUTPUT ${_list_file} CONTENT "${_list_text}\n")
add_custom_command(
  OUTPUT ${_out}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${_out} -DLIST_FILE=${_list_file}
          -P ${PROJECT_SOURCE_DIR}/tools/brush_assets/embed.cmake
  DEPENDS ${_depends} ${_list_file} ${PROJECT_SOURCE_DIR}/tools/brush_assets/embed.cmake
  COMMENT "Embedding the built-in brush files"
  VERBATIM)
target_sources(dizov_file PRIVATE ${_out})

add_executable(make_brush_assets EXCLUDE_FROM_ALL
  ${PROJECT_SOURCE_DIR}/tools/brush_assets/make_brush_assets.cpp
  ${PROJECT_SOURCE_DIR}/tools/brush_assets/brush_assets_make.cpp)
target_link_libraries(make_brush_assets PRIVATE dizov_file PNG::PNG)

if(TARGET test_dizov_file)
  target_sources(test_dizov_file PRIVATE ${PROJECT_SOURCE_DIR}/tools/brush_assets/brush_assets_make.cpp)
  target_compile_definitions(test_dizov_file PRIVATE VELMIO_BRUSH_ASSETS="${_assets}"
    VELMIO_BRUSH_ORACLE="${PROJECT_SOURCE_DIR}/tests/dizov/file/brush_tips_oracle.py")
  target_link_libraries(test_dizov_file PRIVATE PNG::PNG)
endif()
