#pragma once
// OpenGL through libepoxy on the desktop, WebGL 2 through emscripten's
// OpenGL ES 3.0 headers in the browser, and the few helpers the renderer
// builds on. Shaders are written once in the common subset of GLSL 3.30 and
// GLSL ES 3.00; only the preamble differs between the desktop and phones.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
// Desktop GL's switch, which ES leaves always on.
#define GL_MULTISAMPLE 0x809D
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace backends::gl {

// Whether the current context is OpenGL ES (phones) rather than desktop GL.
bool contextIsEs();

// The version line and default precisions for the current context.
const char* shaderPreamble();

// Compiles and links a program; 0 with `error` set on failure. Attribute
// locations are fixed in the sources with layout qualifiers; `defines`
// ("#define X\n" lines) go after the preamble of both stages.
GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody, std::string& error,
                    const char* defines = "");

// buildProgram in two halves. The driver may compile and link on threads of
// its own; only asking how that went waits for it, so a caller that can do
// other work (or let a browser have its turn) starts every program first and
// finishes them later.
struct PendingProgram {
  const char* name = "";
  GLuint program = 0, vertex = 0, fragment = 0;
};
PendingProgram startProgram(const char* name, const char* vertexBody, const char* fragmentBody,
                            const char* defines = "");
// The linked program, or 0 with `error` set; the shaders are gone either way.
GLuint finishProgram(PendingProgram& pending, std::string& error);

}  // namespace backends::gl
