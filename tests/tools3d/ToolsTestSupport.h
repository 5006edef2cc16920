#pragma once
// 3DMF fixtures for the swapper and viewer tests: textured cubes (the
// program's cube template) with chosen texture objects and diffuse colours.
#include <QFile>
#include <QTemporaryDir>
#include <initializer_list>

#include "model3d/TextureText.h"
#include "support/TestSupport.h"
#include "tools3d/ChunkLocator.h"

namespace ToolsTest {

inline QByteArray cubeTemplate() {
  QFile file(TestSupport::sourceDir() + "/resources/templates/cube.3dmf");
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The cube's mesh without the metafile header, with its "PixmapTexture"
// object replaced by textureObject and its colour by diffuse.
inline QByteArray cubeBody(const QByteArray& textureObject, const QByteArray& diffuse = "DiffuseColor ( 1 1 1 )") {
  QByteArray text = cubeTemplate();
  text = text.mid(text.indexOf('\r') + 1);
  const qsizetype texture = text.indexOf("PixmapTexture (");
  text.replace(texture, text.indexOf(')', texture) + 1 - texture, textureObject);
  const qsizetype colour = text.indexOf("DiffuseColor");
  text.replace(colour, text.indexOf(')', colour) + 1 - colour, diffuse);
  return text;
}

inline QByteArray model(std::initializer_list<QByteArray> bodies) {
  QByteArray text = "3DMetafile ( 1 6 Normal NULL )\r";
  for (const QByteArray& body : bodies) text += body;
  return text;
}

inline QByteArray rgb32Texture(const Picture& picture) {
  return "PixmapTexture (\r" + TextureText::PixMapBody(picture) + ")";
}

inline Picture filled(int width, int height, QRgb colour) {
  return TestSupport::makePicture(width, height, [colour](int, int) { return colour; });
}

// A model of three cubes: an RGB32 red, an ARGB32 green and an RGB16 blue
// texture, with the diffuse colours 0.8 0.4 0.2, 0 0 0 and 1 1 1.
inline QByteArray threeTextureModel() {
  return model({cubeBody(rgb32Texture(filled(8, 8, 0xff0000)), "DiffuseColor ( 0.8 0.4 0.2 )"),
                cubeBody(TextureText::PackTexture(filled(8, 4, 0x00ff00), 32, 255), "DiffuseColor ( 0 0 0 )"),
                cubeBody(TextureText::PackTexture(filled(16, 8, 0x0000ff), 16, -1), "DiffuseColor ( 1 1 1 )")});
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline std::string_view chunkText(const QByteArray& text, std::string_view word, int index) {
  ChunkLocator::Chunk chunk;
  if (!ChunkLocator::LocateOne(ChunkLocator::view(text), word, index, &chunk)) return {};
  return chunk.in(ChunkLocator::view(text));
}

}  // namespace ToolsTest
