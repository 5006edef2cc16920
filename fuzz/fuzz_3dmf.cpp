// Feeds arbitrary bytes to the 3DMF text reader and renders what it accepts
// into a small frame, so that meshes the reader lets through are also
// drawn. A reader fault shows as a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "platform/3d/Reader3DMF.h"
#include "platform/3d/Renderer3D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Read3DMFResult result = read3DMF(reinterpret_cast<const char*>(data), size);
  if (!result.shape) return 0;
  auto object = std::make_shared<Object3D>();
  object->AddShapeFromString(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  object->RenderBackFaces = true;
  object->Position.Z = -20;
  object->ComputeBounds(1);
  Object3D camera;
  camera.Yaw(3.14159265);
  Renderer3D renderer;
  Picture frame(24, 16);
  ViewSettings settings;
  renderer.render({object}, camera, settings, frame);
  settings.Wireframe = true;
  renderer.render({object}, camera, settings, frame);
  renderer.pick({object}, camera, settings, 24, 16, 12, 8);
  return 0;
}
