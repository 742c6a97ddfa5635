// Where a program finds what it ships: from the library it runs, never from a path compiled in.
//
// A build tree, a copy of one and an installed tree have one layout: programs in bin/, libraries in
// lib/, the resource library in res/. So the folder above the one a library of ours was loaded from
// is the tree's root. Shipped data lies below it in share/kestrum/data, except in an install: a
// prefix is shared with other packages, so it holds the tree in <prefix>/lib/kestrum (its programs
// linked from <prefix>/bin) and the data in <prefix>/share/kestrum/data.
#pragma once

#include <filesystem>

namespace kestrum {

// The root of the tree whose lib/ holds the library that contains `addressInLibrary` (any object
// or function of it), as the loader loaded it; empty when the loader cannot say.
std::filesystem::path TreeRootOf(const void* addressInLibrary);

// The shipped data folder of that tree (KESTRUM_SHIPPED_DATA below the root, or below the prefix of
// an installed tree that has none); empty without a root.
std::filesystem::path ShippedDataFolderOf(const void* addressInLibrary);

}  // namespace kestrum
