# The libraries of a Windows build, cross-built by tools/build-windows into one prefix (given
# as CMAKE_PREFIX_PATH), where there is no pkg-config. They get the target names that
# pkg-config gives them on Linux. Without gumbo or libmdb only the libraries and tests that
# need neither are built (settings, credit file, platform layer); the configuration says so.
find_path(GUMBO_INCLUDE_DIR gumbo.h)
find_library(GUMBO_LIBRARY NAMES gumbo.dll gumbo)
find_path(LIBMDB_INCLUDE_DIR mdbtools.h)
find_library(LIBMDB_LIBRARY NAMES mdb.dll mdb)

function(dxcc_import_library target include_dir library)
    add_library(${target} UNKNOWN IMPORTED)
    set_target_properties(${target} PROPERTIES
        IMPORTED_LOCATION "${library}"
        INTERFACE_INCLUDE_DIRECTORIES "${include_dir}")
endfunction()

if(GUMBO_INCLUDE_DIR AND GUMBO_LIBRARY AND LIBMDB_INCLUDE_DIR AND LIBMDB_LIBRARY)
    dxcc_import_library(PkgConfig::GUMBO "${GUMBO_INCLUDE_DIR}" "${GUMBO_LIBRARY}")
    dxcc_import_library(PkgConfig::LIBMDB "${LIBMDB_INCLUDE_DIR}" "${LIBMDB_LIBRARY}")
    set(DXCC_WHOLE_PROGRAM ON)
else()
    message(WARNING "gumbo or libmdb was not found for Windows: only the settings, the credit "
        "file and the platform layer are built, with their tests; the program is not")
    set(DXCC_WHOLE_PROGRAM OFF)
endif()
