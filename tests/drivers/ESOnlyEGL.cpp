// A stand-in EGL driver for the tests: Mesa as a driver that offers the OpenGL ES API only, as the
// vendor drivers of many ARM boards do. It is an EGL vendor library of the system's EGL
// dispatcher (libglvnd), whose manifest __EGL_VENDOR_LIBRARY_FILENAMES names (drivers.cmake
// writes it): it hands everything to Mesa's vendor library but says it does not support the
// desktop OpenGL API, so eglBindAPI refuses it as such a driver's would. Test code only.
#include <dlfcn.h>

#include <EGL/egl.h>
#include <glvnd/libeglabi.h>

namespace {

EGLBoolean (*mesaSupportsAPI)(EGLenum api) = nullptr;

EGLBoolean supportsAPI(EGLenum api) {
    return api == EGL_OPENGL_API ? EGL_FALSE : mesaSupportsAPI(api);
}

}  // namespace

// Mesa's vendor library fills the table of what the dispatcher imports; the API check is then
// ours.
extern "C" __attribute__((visibility("default"))) EGLBoolean __egl_Main(
    uint32_t version, const __EGLapiExports* exports, __EGLvendorInfo* vendor,
    __EGLapiImports* imports) {
    void* mesa = dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    const auto mesaMain =
        mesa ? reinterpret_cast<__PFNEGLMAINPROC>(dlsym(mesa, "__egl_Main")) : nullptr;
    if (!mesaMain || !mesaMain(version, exports, vendor, imports))
        return EGL_FALSE;
    mesaSupportsAPI = imports->getSupportsAPI;
    imports->getSupportsAPI = supportsAPI;
    return EGL_TRUE;
}
