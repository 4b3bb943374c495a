# stb_image and stb_image_resize: single-header libraries of the public-domain stb
# collection. The skin library decodes its PNG pictures with stb_image and resamples
# pictures for a display's scale with stb_image_resize; the program decodes the client's
# TGA badge files with stb_image.
# Debian's libstb-dev keeps them in /usr/include/stb; only that folder goes on the include
# path of a cross build, never the build machine's /usr/include. On Windows, point
# YUNTI_STB_INCLUDE_DIR at the folder holding the two headers (README.md).
find_path(YUNTI_STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb NO_CMAKE_FIND_ROOT_PATH
          DOC "Folder holding stb_image.h and stb_image_resize.h")
if(NOT YUNTI_STB_INCLUDE_DIR OR NOT EXISTS ${YUNTI_STB_INCLUDE_DIR}/stb_image_resize.h)
    message(FATAL_ERROR "stb_image.h and stb_image_resize.h not found: install libstb-dev "
                        "or set YUNTI_STB_INCLUDE_DIR to the folder holding them")
endif()
if(CMAKE_CROSSCOMPILING AND EXISTS ${YUNTI_STB_INCLUDE_DIR}/stdlib.h)
    message(FATAL_ERROR "YUNTI_STB_INCLUDE_DIR (${YUNTI_STB_INCLUDE_DIR}) is a system include "
                        "folder of the build machine; point it at a folder with only stb's headers")
endif()
# The headers only, as system headers: their code is third-party, built without the
# project's warnings.
add_library(stb_headers INTERFACE)
target_include_directories(stb_headers SYSTEM INTERFACE ${YUNTI_STB_INCLUDE_DIR})
