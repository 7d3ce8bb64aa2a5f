#pragma once
// What one drawing of a frame cost and did, for the benchmark and tests.

namespace backends::gl {

struct RenderStats {
  double buildMs = 0;   // making the draw list and the commands from it (CPU)
  double listMs = 0;    // of which the draw list
  double submitMs = 0;  // uploading and issuing GL calls (CPU, driver included)
  int drawCalls = 0;
  int stateChanges = 0;    // program, vertex array, texture, blend, depth and clip switches
  int meshInstances = 0;   // drawn: those under an opaque picture over the whole window are not
  int hiddenCommands = 0;  // passes left out under such a picture (the backdrop's among them)
  int meshTriangles = 0;   // of the meshes drawn, before the driver culls back faces
  int culled = 0;          // renderers skipped whole, seen only from behind
  int uiQuads = 0;
  double totalMs() const { return buildMs + submitMs; }
};

}  // namespace backends::gl
