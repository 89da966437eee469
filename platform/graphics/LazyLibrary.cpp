#include "graphics/LazyLibrary_p.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

// As the dynamic linker stops a program whose library is missing (graphics sits below foundation's fatal).
[[noreturn]] void stop(const std::string& message) {
    std::fprintf(stderr, "fatal: %s\n", message.c_str());
    std::abort();
}

std::mutex& bindingMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

extern "C" void* vl_lazy_bind(VlLazyLibrary* library, unsigned long index) {
    std::lock_guard lock(bindingMutex());
    if (!__atomic_load_n(&library->bound, __ATOMIC_ACQUIRE)) {
        void* handle = ::dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            stop(std::string("graphics: cannot load ") + library->soname + ": " +
                 (reason ? reason : "unknown reason"));
        }
        for (unsigned long i = 0; i < library->count; ++i) {
            void* function = ::dlsym(handle, library->names[i]);
            if (!function)
                stop(std::string("graphics: ") + library->soname + " has no function " + library->names[i]);
            // Another thread may be jumping through the slot meanwhile: it sees the thunk or the function.
            __atomic_store_n(&library->slots[i], function, __ATOMIC_RELEASE);
        }
        __atomic_store_n(&library->bound, 1, __ATOMIC_RELEASE);
    }
    return __atomic_load_n(&library->slots[index], __ATOMIC_ACQUIRE);
}
