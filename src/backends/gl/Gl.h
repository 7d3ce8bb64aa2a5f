#pragma once
// OpenGL through libepoxy, and the few helpers the renderer builds on.
// Shaders are written once in the common subset of GLSL 3.30 and GLSL ES
// 3.00; only the preamble differs between the desktop and phones.
#include <epoxy/gl.h>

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

}  // namespace backends::gl
