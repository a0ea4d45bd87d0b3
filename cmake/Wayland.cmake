# The strip on Wayland compositors: a layer surface made from Qt's own wl_surface. It needs
# libwayland-client, wayland-scanner, the xdg-shell description (the layer surface's popup request
# names xdg_popup) and Qt's private platform headers. Without any of them Quillet is built without it
# and runs through XWayland instead.
find_package(PkgConfig)
if(PkgConfig_FOUND)
    pkg_check_modules(WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
    pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
    pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
endif()
get_target_property(_quillet_gui_private_dirs Qt6::GuiPrivate INTERFACE_INCLUDE_DIRECTORIES)
set(_quillet_qpa_header "")
foreach(dir IN LISTS _quillet_gui_private_dirs)
    if(EXISTS "${dir}/qpa/qplatformnativeinterface.h")
        set(_quillet_qpa_header "${dir}/qpa/qplatformnativeinterface.h")
    endif()
endforeach()
set(_quillet_xdg_shell "${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml")

if(WAYLAND_CLIENT_FOUND AND WAYLAND_SCANNER AND EXISTS "${_quillet_xdg_shell}" AND _quillet_qpa_header)
    enable_language(C)
    set(_quillet_layer_xml ${CMAKE_SOURCE_DIR}/src/platform/wayland/wlr-layer-shell-unstable-v1.xml)
    set(_quillet_gen ${CMAKE_BINARY_DIR}/wayland-protocols)
    file(MAKE_DIRECTORY ${_quillet_gen})
    add_custom_command(OUTPUT ${_quillet_gen}/wlr-layer-shell-unstable-v1-client.h
        COMMAND ${WAYLAND_SCANNER} client-header ${_quillet_layer_xml} ${_quillet_gen}/wlr-layer-shell-unstable-v1-client.h
        DEPENDS ${_quillet_layer_xml} VERBATIM)
    add_custom_command(OUTPUT ${_quillet_gen}/wlr-layer-shell-unstable-v1.c
        COMMAND ${WAYLAND_SCANNER} private-code ${_quillet_layer_xml} ${_quillet_gen}/wlr-layer-shell-unstable-v1.c
        DEPENDS ${_quillet_layer_xml} VERBATIM)
    add_custom_command(OUTPUT ${_quillet_gen}/xdg-shell.c
        COMMAND ${WAYLAND_SCANNER} private-code ${_quillet_xdg_shell} ${_quillet_gen}/xdg-shell.c
        DEPENDS ${_quillet_xdg_shell} VERBATIM)
    file(GLOB QUILLET_WAYLAND_SOURCES CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/src/platform/wayland/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/wayland/*.h)
    target_sources(quillet_platform PRIVATE ${QUILLET_WAYLAND_SOURCES}
        ${_quillet_gen}/wlr-layer-shell-unstable-v1-client.h ${_quillet_gen}/wlr-layer-shell-unstable-v1.c
        ${_quillet_gen}/xdg-shell.c)
    target_include_directories(quillet_platform PRIVATE ${_quillet_gen})
    target_link_libraries(quillet_platform PRIVATE PkgConfig::WAYLAND_CLIENT Qt6::GuiPrivate)
    target_compile_definitions(quillet_platform PUBLIC QUILLET_WAYLAND=1)
    message(STATUS "Quillet: Wayland layer-shell strip enabled")
else()
    message(STATUS "Quillet: Wayland layer-shell strip disabled (needs libwayland-dev, wayland-protocols "
                   "and qt6-base-private-dev); Wayland sessions run through XWayland")
endif()
