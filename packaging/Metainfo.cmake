# The AppStream metainfo, made from its template. AppStream takes screenshots only as web
# addresses, so the homepage and the screenshots (the files of packaging/screenshots/, published
# beneath the project's web address as screenshots/<file>) are named only where that address is
# known; without it the metainfo names neither, and no address is made up.
#
#   DxccMetainfo(TEMPLATE OUTPUT VERSION WEB_ADDRESS)
#
# Also a script, for the tests: cmake -DTEMPLATE=... -DOUTPUT=... -DVERSION=...
# -DWEB_ADDRESS=... -P Metainfo.cmake
function(DxccMetainfo template output version web)
    set(PROJECT_VERSION "${version}")
    set(DXCC_METAINFO_WEB "")
    if(NOT web STREQUAL "")
        if(NOT web MATCHES "/$")
            string(APPEND web "/")
        endif()
        # file, width, height, caption
        set(shots
            "main-window|820|470|The main window after Verify, with the credits that need a look"
            "review-window|820|520|The review of a credit that needs a look, with the nearest QSOs of the logbook and what differs"
            "plan-window|900|480|The plan of what to submit: the confirmed QSOs that no credit matches and the credits they would add"
            "progress-window|1120|680|The DXCC progress matrix: every entity by band and mode, credited, confirmed or worked"
            "progress-page|1060|480|The progress matrix as a page to print or share")
        set(text "  <url type=\"homepage\">${web}</url>\n  <screenshots>\n")
        set(first TRUE)
        foreach(shot ${shots})
            string(REPLACE "|" ";" parts "${shot}")
            list(GET parts 0 name)
            list(GET parts 1 width)
            list(GET parts 2 height)
            list(GET parts 3 caption)
            if(first)
                string(APPEND text "    <screenshot type=\"default\">\n")
                set(first FALSE)
            else()
                string(APPEND text "    <screenshot>\n")
            endif()
            string(APPEND text "      <caption>${caption}</caption>\n"
                "      <image type=\"source\" width=\"${width}\" height=\"${height}\">"
                "${web}screenshots/${name}.png</image>\n    </screenshot>\n")
        endforeach()
        string(APPEND text "  </screenshots>\n")
        set(DXCC_METAINFO_WEB "${text}")
    endif()
    configure_file("${template}" "${output}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    DxccMetainfo("${TEMPLATE}" "${OUTPUT}" "${VERSION}" "${WEB_ADDRESS}")
endif()
