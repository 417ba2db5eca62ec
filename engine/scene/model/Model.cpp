/*
 * Holds a model as owned arrays of meshes, instances and material names with material pointers;
 * index lists and instances refer to materials and meshes by index. Read clears the model, reads
 * its material library and picks a codec by extension. It then turns indices into pointers
 * (materials, instance meshes, children) before computing bounds, the triangle count and a saved
 * source copy. RemoveMaterial, RemoveInstance and RemoveMesh keep arrays packed and renumber
 * references, while SetSize rescales geometry and clears prepared so PrepareMatrices rebuilds
 * world matrices from the roots down. Display lists and material lookups go through ModelServices
 * hooks that may be absent.
 */
#include "engine/scene/model/Model.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "engine/foundation/Log.h"
#include "engine/scene/core/ResourceName.h"
#include "engine/scene/core/SceneLog.h"
#include "engine/scene/model/BinaryCodec.h"
#include "engine/scene/model/MaterialLink.h"
#include "engine/scene/model/PEOCodec.h"
#include "engine/scene/model/TextCodec3MX.h"
#include "engine/scene/model/TextExportCodec.h"
#include "platform/FileTime.h"

namespace {

// Below this a stored size counts as "never set".
constexpr float kSmallestSize = 1.0f / 128.0f;

// Null when no material service is installed, which leaves the slot without a material.
CMATMaterial* LookUpMaterial(const char* name) {
  auto lookup = ModelServices().getMaterial;
  return lookup != nullptr ? lookup(name) : nullptr;
}

}  // namespace

// Modification time in seconds, or 0 when it cannot be read; the warning is printed only when
// reportFailure is set.
int64_t FileTimeOf(const char* fileName, bool reportFailure) {
  int64_t seconds = 0;
  if (platform::FileModificationTime(fileName, seconds)) return seconds;
  if (reportFailure) OutputPrintf(platform::Severity::Warning, "Problem getting information\n");
  return 0;
}

// Uppercases the name, drops the last three characters when it contains .3ME, .3MX or .TXT, then
// appends MAT: ship.3me becomes SHIP.3ME, then SHIP., then SHIP.MAT.
String MaterialLibraryName(const String& modelName) {
  std::string library = UpperAscii(modelName.Chars());
  const bool hasExtension = library.find(".3ME") != std::string::npos || library.find(".3MX") != std::string::npos ||
                            library.find(".TXT") != std::string::npos;
  if (hasExtension) library.resize(library.size() - 3);
  library += "MAT";
  return String(library.c_str());
}

C3MEModel::C3MEModel() : name("Unknown") {}

// The load record is deleted before Clear releases display lists and arrays.
C3MEModel::~C3MEModel() {
  delete loadRecord;
  Clear();
}

void C3MEModel::Clear() {
  // Display lists are released first because that walks the meshes, which ClearMeshes then frees.
  ReleaseDisplayLists();
  ClearInstances();
  ClearMeshes();
  ClearMaterials();
  triangleCount = 0;
}

// Hints are copied only when the policy is turned on and hints are given; turning it off keeps the
// old hints.
void C3MEModel::SetReservePolicy(bool on, const uint32_t* hints) {
  reservePolicy = on;
  if (on && hints != nullptr)
    for (int i = 0; i < C3MEReservePolicy::kHintCount; ++i) reserveHints[i] = hints[i];
}

namespace {

C3MEReservePolicy PolicyOf(const C3MEModel& model) {
  C3MEReservePolicy policy;
  policy.on = model.reservePolicy;
  for (int i = 0; i < C3MEReservePolicy::kHintCount; ++i) policy.hints[i] = model.reserveHints[i];
  return policy;
}

}  // namespace

bool C3MEModel::ReserveMeshes(uint32_t n) {
  // Meshes and their lists reserve under this model's policy from now on.
  CurrentReservePolicy() = PolicyOf(*this);
  // A reserve never replaces an array that already holds meshes: it returns true without growing,
  // so callers must reserve before adding.
  if (n <= meshCapacity || meshCount != 0) return true;
  // The policy's hints decide the capacity actually allocated for n meshes.
  const uint32_t capacity = PolicyOf(*this).CapacityFor(n, C3MEReservePolicy::kMeshes);
  ClearMeshes();
  meshes = new (std::nothrow) C3MEMesh[capacity];
  if (meshes == nullptr) return false;
  meshCapacity = capacity;
  return true;
}

bool C3MEModel::ReserveInstances(uint32_t n) {
  // Same rule as for meshes: no reallocation while instances exist.
  if (n <= instanceCapacity || instanceCount != 0) return true;
  const uint32_t capacity = PolicyOf(*this).CapacityFor(n, C3MEReservePolicy::kInstances);
  ClearInstances();
  instances = new (std::nothrow) C3MEInstance[capacity];
  if (instances == nullptr) return false;
  instanceCapacity = capacity;
  return true;
}

bool C3MEModel::ReserveMaterials(uint32_t n) {
  if (n <= materialCapacity || materialCount != 0) return true;
  const uint32_t capacity = PolicyOf(*this).CapacityFor(n, C3MEReservePolicy::kMaterials);
  ClearMaterials();
  materialNames = new (std::nothrow) String[capacity];
  // The pointer array is value-initialised to null so unassigned slots hold no material.
  materials = new (std::nothrow) CMATMaterial*[capacity]();
  // If either allocation failed, both arrays are freed so names and pointers never exist without
  // each other.
  if (materialNames == nullptr || materials == nullptr) {
    ClearMaterials();
    return false;
  }
  materialCapacity = capacity;
  return true;
}

void C3MEModel::ClearMeshes() {
  delete[] meshes;
  meshes = nullptr;
  meshCount = 0;
  meshCapacity = 0;
}

void C3MEModel::ClearInstances() {
  delete[] instances;
  instances = nullptr;
  instanceCount = 0;
  instanceCapacity = 0;
}

void C3MEModel::ClearMaterials() {
  delete[] materialNames;
  delete[] materials;
  materialNames = nullptr;
  materials = nullptr;
  materialCount = 0;
  materialCapacity = 0;
}

const String& C3MEModel::GetMaterialName(uint32_t n) const {
  static const String notAvailable("N/A");
  return n < materialCount ? materialNames[n] : notAvailable;
}

// Lowercases the caller's string in place before comparing; returns the first exact match, or -1
// when none matches.
int32_t C3MEModel::FindMaterial(String& materialName) const {
  materialName.ToLower();
  for (uint32_t i = 0; i < materialCount; ++i)
    if (materialNames[i] == materialName) return int32_t(i);
  return -1;
}

void C3MEModel::SetMaterial(uint32_t n, const char* materialName) {
  // Bounded by capacity, not count, so a reader can fill the next slot while it grows
  // materialCount.
  if (n >= materialCapacity) return;
  materialNames[n] = materialName;
  materials[n] = LookUpMaterial(materialName);
}

void C3MEModel::RemoveMaterial(uint32_t n) {
  if (n >= materialCount) return;
  // Close the gap so that later slots keep their names and pointers.
  for (uint32_t i = n; i + 1 < materialCount; ++i) {
    materialNames[i] = materialNames[i + 1];
    materials[i] = materials[i + 1];
  }
  --materialCount;
  materialNames[materialCount] = "";
  materials[materialCount] = nullptr;
  // Lists that used the removed slot fall back to the Default material, and those past it shift
  // down by one. Removing slot 1 of 3 turns index 1 into -1 and index 2 into 1, and leaves index
  // 0.
  CMATMaterial* fallback = LookUpMaterial("Default");
  for (uint32_t m = 0; m < meshCount; ++m) {
    for (uint32_t level = 0; level < meshes[m].lodCount; ++level) {
      C3MELod& lod = meshes[m].lods[level];
      for (uint32_t k = 0; k < lod.listCount; ++k) {
        C3MEIndexList& list = lod.lists[k];
        if (list.materialIndex == int32_t(n)) {
          list.materialIndex = -1;
          list.material = fallback;
        } else if (list.materialIndex > int32_t(n)) {
          --list.materialIndex;
        }
      }
    }
  }
}

void C3MEModel::ResolveMaterials() {
  for (uint32_t m = 0; m < meshCount; ++m) {
    for (uint32_t level = 0; level < meshes[m].lodCount; ++level) {
      C3MELod& lod = meshes[m].lods[level];
      for (uint32_t k = 0; k < lod.listCount; ++k) {
        C3MEIndexList& list = lod.lists[k];
        // A list whose index is -1 or out of range keeps whatever material pointer it already had.
        if (list.materialIndex >= 0 && uint32_t(list.materialIndex) < materialCount)
          list.material = materials[list.materialIndex];
      }
    }
  }
}

void C3MEModel::ResolveComponents() {
  for (uint32_t i = 0; i < instanceCount; ++i) {
    C3MEInstance& instance = instances[i];
    // The pointers point into the meshes array, so they must be resolved again after that array
    // changes, as RemoveMesh does.
    const bool valid = instance.componentId >= 0 && uint32_t(instance.componentId) < meshCount;
    instance.mesh = valid ? &meshes[instance.componentId] : nullptr;
  }
}

void C3MEModel::ResolveChildren() {
  for (uint32_t i = 0; i < instanceCount; ++i) {
    C3MEInstance& instance = instances[i];
    for (uint32_t k = 0; k < instance.childCount; ++k) {
      const int32_t id = instance.childIds[k];
      // Free slots hold -1; ids from an edited or hostile model may lie outside.
      if (id < 0 || uint32_t(id) >= instanceCount) {
        instance.children[k] = nullptr;
        continue;
      }
      C3MEInstance* child = &instances[id];
      instance.children[k] = child;
      child->parent = &instance;
    }
  }
}

namespace {

// Removes instance n by moving the last one over it.
void DropInstance(C3MEModel& model, uint32_t n) {
  // Swap-remove: order is not kept, and the last instance takes index n. n must be below
  // instanceCount.
  const uint32_t last = model.instanceCount - 1;
  if (n != last) model.instances[n].Assign(model.instances[last]);
  --model.instanceCount;
}

}  // namespace

void C3MEModel::RemoveInstance(uint32_t n) {
  if (n >= instanceCount) return;
  const int32_t removedComponent = instances[n].componentId;
  DropInstance(*this, n);
  // The mesh goes only when its component id is valid and no remaining instance uses it: removing
  // one of two instances of mesh 2 keeps mesh 2.
  if (removedComponent < 0 || uint32_t(removedComponent) >= meshCount) return;
  for (uint32_t i = 0; i < instanceCount; ++i)
    if (instances[i].componentId == removedComponent) return;
  RemoveMesh(uint32_t(removedComponent));
}

void C3MEModel::RemoveMesh(uint32_t n) {
  if (n >= meshCount) return;
  const uint32_t last = meshCount - 1;
  // The last mesh moves into slot n and its old slot is cleared, so mesh indices stay packed.
  if (n != last) meshes[n].Assign(meshes[last]);
  meshes[last].Clear();
  --meshCount;
  // Instances of the removed mesh go; those of the moved mesh follow it.
  for (uint32_t i = 0; i < instanceCount;) {
    // DropInstance puts the last instance at i, so the scan starts over rather than step past it.
    if (instances[i].componentId == int32_t(n)) {
      DropInstance(*this, i);
      i = 0;
      continue;
    }
    ++i;
  }
  // Renumbering comes after the drop, so instances of the moved mesh are not taken for those of
  // the removed one. With 4 meshes and n = 1, mesh 3 moves to slot 1 and its instances' ids go
  // from 3 to 1.
  for (uint32_t i = 0; i < instanceCount; ++i)
    if (instances[i].componentId == int32_t(last)) instances[i].componentId = int32_t(n);
  ResolveComponents();
}

// Counts each mesh once, however many instances use it.
uint32_t C3MEModel::CountVertices() const {
  uint32_t total = 0;
  for (uint32_t m = 0; m < meshCount; ++m) total += meshes[m].vertexCount;
  return total;
}

// Grows a bounding sphere and box instance by instance from each bind translation and its mesh's
// own bounds, skipping instances without a mesh. The results are built up in instance order rather
// than fitted exactly.
void C3MEModel::ComputeBounds() {
  Vector3 sphereCentre, sphereSum, boxCentre, boxSum, halfExtent;
  float radius = 0.0f;
  uint32_t sphereSamples = 0, boxSamples = 0;
  for (uint32_t i = 0; i < instanceCount; ++i) {
    C3MEInstance& instance = instances[i];
    if (instance.mesh == nullptr) continue;
    C3MEMesh& mesh = *instance.mesh;
    mesh.ComputeBounds();
    const Vector3 t = instance.transforms.bind.local.GetTranslation();

    // The sphere grows only when this instance's sphere is not inside it. The centre then becomes
    // the mean of the translations that made it grow, and the radius the distance from the
    // previous centre plus the mesh radius.
    const float d = Vector3::Distance(sphereCentre, t);
    if (!(d <= radius && d + mesh.sphere.radius <= radius)) {
      sphereSum += t;
      ++sphereSamples;
      sphereCentre = sphereSum * (1.0f / float(sphereSamples));
      radius = d + mesh.sphere.radius;
    }

    const Vector3 meshSize = mesh.box.GetSize();
    const float a[3] = {std::fabs(t.x - boxCentre.x), std::fabs(t.y - boxCentre.y), std::fabs(t.z - boxCentre.z)};
    const float e[3] = {meshSize.x * 0.5f, meshSize.y * 0.5f, meshSize.z * 0.5f};
    float* half[3] = {&halfExtent.x, &halfExtent.y, &halfExtent.z};
    bool changed = false;
    for (int axis = 0; axis < 3; ++axis) {
      // Each axis grows to the instance's offset plus half the mesh size when that exceeds the
      // current half extent: an offset of 3 with a mesh 4 wide sets it to 5.
      if (a[axis] > *half[axis] || a[axis] + e[axis] > *half[axis]) {
        *half[axis] = a[axis] + e[axis];
        changed = true;
      }
    }
    // The box centre moves to the mean of the translations that grew any axis.
    if (changed) {
      boxSum += t;
      ++boxSamples;
      boxCentre = boxSum * (1.0f / float(boxSamples));
    }
  }
  sphere.centre = sphereCentre;
  sphere.radius = radius;
  // Half extents are doubled into full sizes.
  box.SetCentreSizeVector(boxCentre, halfExtent * 2.0f);
}

// Scales the model so its bounding radius equals newSize: a radius of 50 and a size of 100 give a
// factor of 2 on every instance centre and vertex position. The size is stored even when the
// radius is zero and nothing is scaled.
void C3MEModel::SetSize(float newSize) {
  if (newSize == size) return;
  size = newSize;
  ComputeBounds();
  if (sphere.radius == 0.0f) return;
  const float factor = newSize / sphere.radius;
  for (uint32_t i = 0; i < instanceCount; ++i) {
    TransformNode& bind = instances[i].transforms.bind;
    bind.centre *= factor;
    bind.RebuildMatrix();
  }
  for (uint32_t m = 0; m < meshCount; ++m)
    for (uint32_t v = 0; v < meshes[m].vertexCount; ++v) meshes[m].vertices[v].position *= factor;
  // Bounds are computed again from the scaled data.
  ComputeBounds();
  // Matrices and compiled geometry no longer match the rescaled model.
  prepared = false;
  ReleaseDisplayLists();
}

// Copies the current vertices and texture coordinates into the source arrays. Read calls it before
// reapplying the size, so the source keeps the file's own scale.
void C3MEModel::SaveSourceData() {
  for (uint32_t m = 0; m < meshCount; ++m) {
    C3MEMesh& mesh = meshes[m];
    const uint64_t pairs = uint64_t(mesh.texCoordSetCount) * mesh.vertexCount;
    for (uint64_t i = 0; i < pairs; ++i) mesh.sourceTexCoords[i] = mesh.texCoords[i];
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) mesh.sourceVertices[v] = mesh.vertices[v];
  }
}

namespace {

// World matrix of one instance and, recursively, of its children. The
// visited marks stop a cyclic child graph.
void PrepareInstance(C3MEInstance& instance, const Matrix4* parentWorld, std::vector<bool>& visited,
                     const C3MEInstance* first) {
  // The index comes from the instance's place in the array, so instance must lie in the array that
  // starts at first.
  const size_t index = size_t(&instance - first);
  if (visited[index]) return;
  visited[index] = true;
  // The world matrix is this instance's pose matrix multiplied by its parent's world; a root keeps
  // its pose as is.
  instance.world = instance.transforms.pose.local;
  if (parentWorld != nullptr) instance.world.Multiply(*parentWorld);
  for (uint32_t k = 0; k < instance.childCount; ++k)
    if (instance.children[k] != nullptr) PrepareInstance(*instance.children[k], &instance.world, visited, first);
}

}  // namespace

void C3MEModel::PrepareMatrices() {
  // Runs once until prepared is cleared, which Read and SetSize do.
  if (prepared) return;
  for (uint32_t i = 0; i < instanceCount; ++i) {
    // Poses are reset and their matrices rebuilt before any world matrix is computed, so parents
    // and children combine fresh local matrices.
    instances[i].transforms.ResetPose();
    instances[i].transforms.pose.RebuildMatrix();
  }
  std::vector<bool> visited(instanceCount, false);
  // Roots go first so each child is reached through its parent and gets the parent's world.
  for (uint32_t i = 0; i < instanceCount; ++i)
    if (instances[i].parent == nullptr) PrepareInstance(instances[i], nullptr, visited, instances);
  // Instances caught in a cycle have no root: place them on their own.
  for (uint32_t i = 0; i < instanceCount; ++i)
    if (!visited[i]) PrepareInstance(instances[i], nullptr, visited, instances);
  prepared = true;
}

void C3MEModel::ReleaseDisplayLists() {
  // Without a release service the ids are still reset to -1 and compiled is cleared.
  auto release = ModelServices().deleteDisplayList;
  for (uint32_t m = 0; m < meshCount; ++m) {
    C3MEMesh& mesh = meshes[m];
    if (mesh.displayList >= 0 && release != nullptr) release(mesh.displayList);
    mesh.displayList = -1;
    for (uint32_t level = 0; level < mesh.lodCount; ++level) {
      C3MELod& lod = mesh.lods[level];
      for (uint32_t k = 0; k < lod.listCount; ++k) {
        if (lod.lists[k].displayList >= 0 && release != nullptr) release(lod.lists[k].displayList);
        lod.lists[k].displayList = -1;
      }
    }
  }
  compiled = false;
}

bool C3MEModel::Read(String fileName, C3MEReadFailure* outFailure) {
  // The load record is made once and keeps the first name until a read succeeds.
  if (loadRecord == nullptr) {
    loadRecord = new (std::nothrow) C3MELoadRecord;
    if (loadRecord != nullptr) loadRecord->fileName = fileName;
  }
  // name takes the given file name even when the read fails.
  name = fileName;
  const std::string upper = UpperAscii(fileName.Chars());
  const std::string extension = NameExtension(upper);

  int32_t result = 0;
  LooseFileLookup opened;
  auto readWith = [&](C3MECodec& codec) {
    result = codec.Read(upper.c_str());
    opened = codec.Opened();
  };
  if (upper.empty()) {
    Log3ME("C3MEModel::Read - ERROR : No filename!");
  } else {
    // Clear runs only for a non-empty name; with no name the current model is left as it was.
    Clear();
    prepared = false;
    readComplete = false;
    auto readLibrary = ModelServices().readLibrary;
    // The material library named after the model is handed to the service before any codec runs.
    if (readLibrary != nullptr) readLibrary(MaterialLibraryName(name).Chars());
    if (extension == "3ME") {
      C3MEBinaryCodec codec(this);
      readWith(codec);
    } else if (extension == "3MX") {
      C3MXCodec codec(this);
      readWith(codec);
    } else if (extension == "TXT") {
      CTXTCodec codec(this);
      readWith(codec);
    } else if (extension == "PEO") {
      CPEOCodec codec(this);
      readWith(codec);
    }
  }

  if (result != C3MECodec::kRead) {
    if (outFailure != nullptr) {
      // found is true when a file was opened but rejected, or when the disk lookup found a name.
      // The reason prefers the bad-file message, then the lookup's own failure.
      outFailure->found = result == C3MECodec::kBadFile || !opened.nameOnDisk.IsEmpty();
      outFailure->nameOnDisk = opened.nameOnDisk;
      if (result == C3MECodec::kBadFile)
        outFailure->reason = "not a model the game can read";
      else if (!opened.failure.IsEmpty())
        outFailure->reason = opened.failure;
      else
        outFailure->reason = "no model file of a form the game reads";
    }
    // A failed body may have left half-built arrays behind.
    if (!upper.empty()) Clear();
    if (loadRecord != nullptr) loadRecord->result = C3MELoadRecord::kFailed;
    loadState = kLoadFailed;
    return false;
  }

  if (loadRecord != nullptr) {
    loadRecord->result = C3MELoadRecord::kRead;
    // Remember the file that actually loaded, so a reload finds it again,
    // and when it last changed, so a reload skips it while it stays the same.
    loadRecord->fileName = fileName;
    // Passing false stores a missing time as 0 without a warning.
    loadRecord->fileTime = FileTimeOf(fileName.Chars(), false);
  }
  loadState = kLoaded;
  // Bind matrices follow the stored positions and rotations, so that bounds
  // and drawing see the instances where the file put them.
  for (uint32_t i = 0; i < instanceCount; ++i) instances[i].transforms.bind.RebuildMatrix();
  // Order matters here: ComputeBounds reads instance.mesh and the bind translation, so components
  // must be resolved and bind matrices built before it.
  ResolveMaterials();
  ResolveComponents();
  ResolveChildren();
  ComputeBounds();
  triangleCount = 0;
  // Triangles are summed over every level of every mesh.
  for (uint32_t m = 0; m < meshCount; ++m)
    for (uint32_t level = 0; level < meshes[m].lodCount; ++level)
      for (uint32_t k = 0; k < meshes[m].lods[level].listCount; ++k)
        triangleCount += meshes[m].lods[level].lists[k].TriangleCount();
  readComplete = true;
  // Source data is saved before the size is reapplied, so it holds the file's own scale.
  SaveSourceData();
  // A model read again comes back at the size it was given before.
  if (size > kSmallestSize) {
    const float wanted = size;
    // size is zeroed first because SetSize returns at once when asked for the size it already has.
    size = 0.0f;
    SetSize(wanted);
  }
  return true;
}

bool C3MEModel::Write(const char* fileName) {
  // Always writes the binary 3ME layout, whatever the file name's extension.
  C3MEBinaryCodec codec(this);
  return codec.Write(fileName) == C3MECodec::kWritten;
}
