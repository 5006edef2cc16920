#pragma once
// From a geometry read from 3DMF text to the renderer's Trimesh: the
// group's transform moves its points and turns its normals, and its look
// is the group's attributes overridden by the geometry's own set.
//
// Normals and UVs per vertex come from the geometry's attribute arrays,
// else from its vertex attribute sets when every vertex has one, else there
// are none. A triangle's colour is its face's colour (attribute array or
// face set), else the mean of its three vertices' colours when all three
// have one, else the material's diffuse colour (white when none is given).

#include <memory>

#include "platform/3d/Attributes3DMF.h"
#include "platform/3d/Element3D.h"
#include "platform/3d/Geometry3DMF.h"
#include "platform/3d/Transform3DMF.h"

namespace Text3DMF {

// The mesh of `g`, whose data it takes; null when `g` has no triangles.
std::shared_ptr<Trimesh> buildMesh(Geometry& g, const Affine& transform, const Attributes& groupAttributes,
                                   bool unlit);

}  // namespace Text3DMF
