// A stand-in GLX driver for the tests: Mesa as a driver that makes OpenGL ES contexts only, as the
// vendor drivers of many ARM boards do (or Mesa built without desktop OpenGL). It is a GLX vendor
// library of the system's GLX dispatcher (libglvnd), chosen with __GLX_VENDOR_LIBRARY_NAME and
// found through LD_LIBRARY_PATH: it hands everything to Mesa's vendor library but refuses every
// request for a desktop context, with no context and no X error. Test code only.
#include <dlfcn.h>

#include <cstring>

#include <GL/glx.h>
#include <GL/glxext.h>
#include <glvnd/libglxabi.h>

namespace {

void* (*mesaProcAddress)(const GLubyte* name) = nullptr;

// True when the attribute list asks for an OpenGL ES profile.
bool asksForES(const int* attributes) {
    for (const int* a = attributes; a && a[0] != None; a += 2) {
        if (a[0] == GLX_CONTEXT_PROFILE_MASK_ARB)
            return (a[1] & GLX_CONTEXT_ES2_PROFILE_BIT_EXT) != 0;
    }
    return false;
}

GLXContext createContextAttribs(Display* display, GLXFBConfig config, GLXContext share,
                                Bool direct, const int* attributes) {
    if (!asksForES(attributes))
        return nullptr;  // no desktop OpenGL here
    static const auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
        mesaProcAddress(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    return create(display, config, share, direct, attributes);
}

// The entry points without attributes make desktop contexts only.
GLXContext createContext(Display*, XVisualInfo*, GLXContext, Bool) {
    return nullptr;
}

GLXContext createNewContext(Display*, GLXFBConfig, int, GLXContext, Bool) {
    return nullptr;
}

// The dispatcher asks the vendor for each GLX function by name, those of extensions included.
void* procAddress(const GLubyte* name) {
    const char* n = reinterpret_cast<const char*>(name);
    if (std::strcmp(n, "glXCreateContextAttribsARB") == 0)
        return reinterpret_cast<void*>(createContextAttribs);
    if (std::strcmp(n, "glXCreateContext") == 0)
        return reinterpret_cast<void*>(createContext);
    if (std::strcmp(n, "glXCreateNewContext") == 0)
        return reinterpret_cast<void*>(createNewContext);
    return mesaProcAddress(name);
}

}  // namespace

// Mesa's vendor library fills the table of what the dispatcher imports; the lookup is then ours.
extern "C" __attribute__((visibility("default"))) Bool __glx_Main(uint32_t version,
                                                                  const __GLXapiExports* exports,
                                                                  __GLXvendorInfo* vendor,
                                                                  __GLXapiImports* imports) {
    void* mesa = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    const auto mesaMain = mesa ? reinterpret_cast<__PFNGLXMAINPROC>(dlsym(mesa, "__glx_Main"))
                               : nullptr;
    if (!mesaMain || !mesaMain(version, exports, vendor, imports))
        return False;
    mesaProcAddress = imports->getProcAddress;
    imports->getProcAddress = procAddress;
    return True;
}
