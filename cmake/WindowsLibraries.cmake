# The libraries of a Windows build, cross-built by tools/build-windows into one prefix (given
# as CMAKE_PREFIX_PATH), where there is no pkg-config. They get the target names that
# pkg-config gives them on Linux.
find_path(GUMBO_INCLUDE_DIR gumbo.h REQUIRED)
find_library(GUMBO_LIBRARY NAMES gumbo.dll gumbo REQUIRED)
find_path(LIBMDB_INCLUDE_DIR mdbtools.h REQUIRED)
find_library(LIBMDB_LIBRARY NAMES mdb.dll mdb REQUIRED)

function(dxcc_import_library target include_dir library)
    add_library(${target} UNKNOWN IMPORTED)
    set_target_properties(${target} PROPERTIES
        IMPORTED_LOCATION "${library}"
        INTERFACE_INCLUDE_DIRECTORIES "${include_dir}")
endfunction()

dxcc_import_library(PkgConfig::GUMBO "${GUMBO_INCLUDE_DIR}" "${GUMBO_LIBRARY}")
dxcc_import_library(PkgConfig::LIBMDB "${LIBMDB_INCLUDE_DIR}" "${LIBMDB_LIBRARY}")
