/*
 * Exercises a doubly linked list whose nodes come from blocks of a set size, plus two users of
 * nearby foundation code: NameMap, which owns its objects through such a pool, and DirList, which
 * scans a folder. A removed node goes to a free list and is handed out again before any new block
 * is allocated. A list marked fixed never grows, and its removed nodes keep their data for
 * ReuseFree to bring back. Allocation counters are compared before and after each case, so blocks
 * must be counted exactly and all freed on destruction. Contents walks the links in both
 * directions, so a broken prev or next link fails whichever test printed the list.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/foundation/DirList.h"
#include "engine/foundation/Memory.h"
#include "engine/foundation/NameMap.h"
#include "engine/foundation/PooledList.h"
#include "platform/tests/support/TempFolder.h"

namespace {

// The list stores addresses into this array, so subtracting the array's start turns each data
// pointer back into an item number.
int items[20];

// The data pointers of the list, as item numbers.
std::string Contents(const PooledList& list) {
  std::string text;
  for (PooledListNode* n = list.Head(); n != nullptr; n = n->next)
    text += std::to_string(static_cast<int*>(n->data) - items) + " ";
  // Built by prepending while walking from the tail, so when the links are sound it reads in the
  // same order as the forward text.
  std::string backwards;
  for (PooledListNode* n = list.Tail(); n != nullptr; n = n->prev)
    backwards = std::to_string(static_cast<int*>(n->data) - items) + " " + backwards;
  EXPECT_EQ(text, backwards) << "links disagree";
  return text;
}

// With 10 nodes per block, ten items fill exactly one block. The eleventh forces a second block of
// 10, of which 9 stay free.
TEST(PooledList, GrowsByWholeBlocks) {
  MemoryCounters before = GetMemoryCounters();
  PooledList list(10);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(list.AddTail(&items[i]));
  EXPECT_EQ(list.BlockCount(), 1u);
  // Counts are taken as differences from the snapshot, so allocations made by earlier tests do not
  // matter.
  EXPECT_EQ(GetMemoryCounters().objectAllocations - before.objectAllocations, 1u);
  ASSERT_TRUE(list.AddTail(&items[10]));
  EXPECT_EQ(list.BlockCount(), 2u);
  EXPECT_EQ(list.FreeCount(), 9u);
  EXPECT_EQ(GetMemoryCounters().objectAllocations - before.objectAllocations, 2u);
  EXPECT_EQ(list.Count(), 11u);
  EXPECT_EQ(list.At(10), &items[10]);
  // Eleven items occupy indices 0 to 10, so index 11 is past the end.
  EXPECT_EQ(list.At(11), nullptr);
}

// The freed node goes back into the pool and is the next one handed out. AddTailNode still appends
// it at the tail, which gives "0 2 3 ".
TEST(PooledList, ReusesTheLastFreedNodeFirst) {
  PooledList list(4);
  list.AddTail(&items[0]);
  PooledListNode* second = list.AddTailNode(&items[1]);
  list.AddTail(&items[2]);
  EXPECT_EQ(list.RemoveNode(second), &items[1]);
  EXPECT_EQ(second->data, nullptr);  // cleared: the list is not fixed
  EXPECT_EQ(list.AddTailNode(&items[3]), second);
  EXPECT_EQ(Contents(list), "0 2 3 ");
  EXPECT_EQ(list.RemoveNode(nullptr), nullptr);
}

// Four items in blocks of 3 take two blocks, six nodes. InsertAfter(4) on five items appends.
// Index 6 on six items does not exist, so that InsertAfter and Swap(0, 6) both fail. Clear returns
// all six nodes to the free list. Reserve raises the free count to 10, and a smaller Reserve never
// shrinks it.
TEST(PooledList, PositionalOperations) {
  PooledList list(3);
  for (int i = 0; i < 4; ++i) list.AddTail(&items[i]);
  EXPECT_TRUE(list.InsertAfter(0, &items[9]));
  EXPECT_TRUE(list.InsertAfter(4, &items[8]));  // after the last: appended
  EXPECT_FALSE(list.InsertAfter(6, &items[7]));
  EXPECT_EQ(Contents(list), "0 9 1 2 3 8 ");
  EXPECT_TRUE(list.Swap(0, 5));
  EXPECT_FALSE(list.Swap(0, 6));
  EXPECT_EQ(Contents(list), "8 9 1 2 3 0 ");
  EXPECT_EQ(list.RemoveAt(1), &items[9]);
  EXPECT_EQ(list.RemoveAt(9), nullptr);
  EXPECT_TRUE(list.Remove(&items[0]));
  EXPECT_FALSE(list.Remove(&items[0]));
  EXPECT_EQ(Contents(list), "8 1 2 3 ");
  EXPECT_EQ(list.HeadData(), &items[8]);
  EXPECT_EQ(list.TailData(), &items[3]);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.HeadData(), nullptr);
  EXPECT_EQ(list.FreeCount(), 6u);
  list.Reserve(10);
  EXPECT_EQ(list.FreeCount(), 10u);
  list.Reserve(4);
  EXPECT_EQ(list.FreeCount(), 10u);

  // A block size of zero gives a list that can never obtain a node.
  PooledList empty(0);
  EXPECT_FALSE(empty.AddTail(&items[0]));
  EXPECT_FALSE(empty.InsertAfter(0, &items[0]));
  EXPECT_FALSE(empty.Grow(0));
}

// Grow(2) makes two free nodes, and SetFixed then stops any further growth, so the third AddTail
// fails. Because the pool is fixed, RemoveNode leaves the data in the node. ReuseFree puts that
// node back at the tail with its old object.
TEST(PooledList, FixedPoolRefusesToGrowAndKeepsRemovedObjects) {
  PooledList pool(0);
  pool.Grow(2);
  pool.SetFixed(true);
  EXPECT_EQ(pool.ReuseFree(), nullptr);  // free nodes hold nothing yet
  EXPECT_TRUE(pool.AddTail(&items[0]));
  PooledListNode* second = pool.AddTailNode(&items[1]);
  EXPECT_FALSE(pool.AddTail(&items[2]));
  pool.RemoveNode(second);
  EXPECT_EQ(second->data, &items[1]);
  EXPECT_EQ(pool.ReuseFree(), &items[1]);
  EXPECT_EQ(Contents(pool), "0 1 ");
  EXPECT_EQ(pool.ReuseFree(), nullptr);  // full
}

// Eight items in blocks of 3 allocate three blocks. Removals only move nodes to the free list, and
// the destructor must free all three blocks, matching every allocation.
TEST(PooledList, DestructionFreesEveryBlock) {
  MemoryCounters before = GetMemoryCounters();
  {
    PooledList list(3);
    for (int i = 0; i < 8; ++i) list.AddTail(&items[i]);
    list.RemoveAt(0);
    list.RemoveAt(3);
  }
  MemoryCounters after = GetMemoryCounters();
  EXPECT_EQ(after.objectAllocations - before.objectAllocations, after.objectFrees - before.objectFrees);
}

// alive goes up on each construction and down on each destruction, so the test can see which
// objects the map destroyed.
struct Counted : PooledObject {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};

// Before SetName there is no pool, so Acquire yields nothing; the count of 3 then caps the map at
// three objects. Remove keeps the object, so the next Acquire hands back the same address. Clear
// destroys the listed objects and the removed ones alike and leaves three free nodes. The object
// acquired after Clear is destroyed with the map.
TEST(NameMap, OwnsItsObjectsIncludingRemovedOnes) {
  {
    NameMap map;
    EXPECT_STREQ(map.Name().Chars(), "Un-named");
    EXPECT_EQ(map.Acquire<Counted>(), nullptr);  // no pool yet
    map.SetName("Channels", 3);
    Counted* a = map.Acquire<Counted>();
    Counted* b = map.Acquire<Counted>();
    map.Acquire<Counted>();
    EXPECT_EQ(map.Acquire<Counted>(), nullptr);  // capacity reached
    EXPECT_EQ(Counted::alive, 3);
    map.Objects()->Remove(b);
    EXPECT_EQ(map.Acquire<Counted>(), b);  // reused, not reallocated
    map.Objects()->Remove(a);
    map.Clear();
    EXPECT_EQ(Counted::alive, 0);  // the removed one too
    EXPECT_EQ(map.Objects()->FreeCount(), 3u);
    map.Acquire<Counted>();
  }
  EXPECT_EQ(Counted::alive, 0);
}

// "*.*" finds two files and one folder, and the dot file is not counted. Indices past the file
// count give an empty name. A new scan replaces the earlier counts. MakeFolder succeeds on a
// folder that already exists but fails when the parent is absent.
TEST(DirList, ListsBareNamesOfFilesAndFolders) {
  platform::ScopedTempFolder root("vyre-dirlist");
  std::ofstream(root / "a.txt") << "a";
  std::ofstream(root / "b.txt") << "b";
  std::ofstream(root / ".hidden") << "h";
  ASSERT_TRUE(DirList::MakeFolder((root / "sub").c_str()));

  DirList list;
  EXPECT_EQ(list.FileCount(), 0u);
  EXPECT_STREQ(list.GetFile(0).Chars(), "");
  EXPECT_EQ(list.Scan((root / "*.*").c_str()), 3);
  EXPECT_EQ(list.FileCount(), 2u);
  EXPECT_EQ(list.FolderCount(), 1u);
  EXPECT_STREQ(list.GetFile(0).Chars(), "a.txt");
  EXPECT_STREQ(list.GetFile(1).Chars(), "b.txt");
  EXPECT_STREQ(list.GetFile(2).Chars(), "");
  EXPECT_STREQ(list.GetFolder(0).Chars(), "sub");
  EXPECT_STREQ(list.Path().Chars(), (root.Path() + "/").c_str());

  EXPECT_EQ(list.Scan((root / "*.none").c_str()), 0);
  EXPECT_EQ(list.FileCount(), 0u);
  EXPECT_EQ(list.Scan((root / "sub").c_str()), 1);  // a pattern without extension names a folder
  EXPECT_STREQ(list.Path().Chars(), (root.Path() + "/sub\\").c_str());

  EXPECT_TRUE(DirList::MakeFolder(String((root / "sub").c_str())));
  EXPECT_FALSE(DirList::MakeFolder((root / "no/parent").c_str()));
}

}  // namespace
