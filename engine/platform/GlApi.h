#pragma once

// The GL entry points the engine calls. On Android they are ES 3.0's own, exported by
// libGLESv3; elsewhere epoxy loads whichever GL the context speaks (and aborts on a call the
// context does not have, which keeps the renderer to ES 3.0 on the ES profile).
#if defined(__ANDROID__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
