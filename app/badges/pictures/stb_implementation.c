// The one translation unit that holds the implementations of the stb libraries the program
// uses. Third-party code: built without the project's warnings (app/CMakeLists.txt).

#include "app/badges/pictures/stb_config.h"

#include <stddef.h>
#include <stdlib.h>

// Every allocation of the decoder goes through a ceiling as well: with the dimension limit
// no request comes near it, so a request above it can only come from a fault, and it fails
// instead of being served.
#define YUNTI_STB_ALLOCATION_CEILING ((size_t)16 << 20)

static void* cappedMalloc(size_t size) {
    return size > YUNTI_STB_ALLOCATION_CEILING ? NULL : malloc(size);
}

static void* cappedRealloc(void* block, size_t size) {
    return size > YUNTI_STB_ALLOCATION_CEILING ? NULL : realloc(block, size);
}

#define STBI_MALLOC(size) cappedMalloc(size)
#define STBI_REALLOC(block, size) cappedRealloc(block, size)
#define STBI_FREE(block) free(block)

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
