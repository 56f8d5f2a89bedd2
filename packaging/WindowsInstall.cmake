# What the Windows installer and zip hold: the program, beside it the DLLs it loads (Qt's,
# gumbo's, libmdb's, the MinGW runtime's) and Qt's plugins for the window, its style and TLS,
# each in the folder Qt looks for it in beside the program. DXCC_WINDOWS_PREFIX is the folder
# tools/build-windows cross-built the libraries into.
set(DXCC_WINDOWS_PREFIX "" CACHE PATH "Folder of the cross-built Windows libraries")
if(NOT DXCC_WINDOWS_PREFIX)
    message(FATAL_ERROR "DXCC_WINDOWS_PREFIX must name the folder of the cross-built libraries")
endif()

install(TARGETS dxcc-credits RUNTIME DESTINATION .)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION .)

foreach(dll Qt6Core Qt6Gui Qt6Network Qt6Widgets libgumbo-3 libmdb-3)
    install(FILES "${DXCC_WINDOWS_PREFIX}/bin/${dll}.dll" DESTINATION .)
endforeach()

# The compiler's own runtime DLLs, where the compiler keeps them.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE runtime_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${runtime_dll}" OR NOT EXISTS "${runtime_dll}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    install(FILES "${runtime_dll}" DESTINATION .)
endforeach()

install(FILES "${DXCC_WINDOWS_PREFIX}/plugins/platforms/qwindows.dll" DESTINATION platforms)
install(FILES "${DXCC_WINDOWS_PREFIX}/plugins/styles/qwindowsvistastyle.dll" DESTINATION styles)
install(FILES "${DXCC_WINDOWS_PREFIX}/plugins/tls/qschannelbackend.dll" DESTINATION tls)
