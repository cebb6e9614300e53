# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every include of the project names its layer and that dependencies point down only: a folder of
# src/ includes its own folder and the folders below it, never one beside it or above it.
# Run as: cmake -DSRC=<src folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
#
# The layers, lowest first; folders on one line stand side by side and do not include each other.
set(LAYERS
    "core/app"
    "core/text"
    "core/db"
    "core/removed"
    "core/data_file/files"
    "core/data_file/repair|core/data_file/backups"
    "core/data_file|core/records"
    "core/data_file/relocation"
    "core/search|core/printing|core/exchange"
    "core/network|core/interchange"
    "core/interchange/vcard|core/interchange/table|core/duplicates"
    "core/sync"
    "core/main_window"
    "ui/app"
    "ui/search|ui/printing|ui/exchange|ui/config|ui/interchange|ui/duplicates|ui/removed|ui/sync"
    "ui/network"
    "ui/main_window"
    "ui/start_up"
    "main")

function(layer_of folder out_rank)
    set(rank 0)
    foreach(line IN LISTS LAYERS)
        string(REPLACE "|" ";" members "${line}")
        if("${folder}" IN_LIST members)
            set(${out_rank} ${rank} PARENT_SCOPE)
            return()
        endif()
        math(EXPR rank "${rank} + 1")
    endforeach()
    set(${out_rank} -1 PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp" "${SRC}/*.ui" "${SRC}/*.h.in")
# A wrong SRC finds nothing, and nothing to check must not read as a pass.
if(NOT files)
    message(FATAL_ERROR "layering: no source files found under SRC=${SRC}")
endif()
set(problems "")
foreach(file IN LISTS files)
    if(file STREQUAL "main.cpp")
        set(folder "main")
    else()
        get_filename_component(folder "${file}" DIRECTORY)
    endif()
    layer_of("${folder}" own)
    if(own EQUAL -1)
        string(APPEND problems "\n  ${file}: its folder ${folder} is in no layer (add it to tests/layers/check_layers.cmake)")
        continue()
    endif()
    if(folder MATCHES "^core/")
        set(core_file TRUE)
    else()
        set(core_file FALSE)
    endif()
    file(STRINGS "${SRC}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"|<header>")
    foreach(line IN LISTS includes)
        if(line MATCHES "\"([^\"]+)\"")
            set(target "${CMAKE_MATCH_1}")
        elseif(line MATCHES "<header>([^<]+)</header>")
            set(target "${CMAKE_MATCH_1}")
        else()
            continue()
        endif()
        # Made by the build: the forms' code and the moc output.
        if(target MATCHES "^ui_[a-z_]+\\.h$" OR target MATCHES "\\.moc$")
            continue()
        endif()
        get_filename_component(target_folder "${target}" DIRECTORY)
        layer_of("${target_folder}" theirs)
        if(theirs EQUAL -1)
            string(APPEND problems "\n  ${file}: \"${target}\" does not name its layer")
        elseif(NOT target_folder STREQUAL folder AND theirs GREATER_EQUAL own)
            string(APPEND problems "\n  ${file}: includes \"${target}\", a layer beside or above ${folder}")
        endif()
    endforeach()
    # zindo_core is QtCore and SQLite only.
    if(core_file)
        file(STRINGS "${SRC}/${file}" widgets REGEX "^[ \t]*#[ \t]*include[ \t]*<Q(Widget|Application|Gui|Painter|Pixmap|Label|LineEdit|ComboBox|Font|Color)")
        foreach(line IN LISTS widgets)
            string(APPEND problems "\n  ${file}: ${line} (core uses no Gui or Widgets header)")
        endforeach()
    endif()
endforeach()

if(problems)
    message(FATAL_ERROR "Includes that break the layering:${problems}")
endif()
list(LENGTH files checked)
message(STATUS "Layering holds in ${checked} files")
