#pragma once

/* Private to graphics: a library reached through stubs that load it at the first call of one of its
   functions (see cmake/LazyLinking.cmake, which makes the stubs). C, for the generated stubs include it
   too. Not a public header. */

#ifdef __cplusplus
extern "C" {
#endif

struct VlLazyLibrary {
    const char* soname;
    const char* const* names;
    /* One a name: where its stub jumps; a thunk into vl_lazy_bind until the library is loaded. */
    void** slots;
    unsigned long count;
    int bound;
};

/* Loads the library once, points every slot at its function and gives the one of `index`; stops the
   program when the library or one of the functions is missing, as the dynamic linker would have. */
__attribute__((visibility("hidden"))) void* vl_lazy_bind(struct VlLazyLibrary* library, unsigned long index);

#ifdef __cplusplus
}
#endif
