// Where a program finds what it ships: from the library it runs, never from a path compiled in.
//
// A build tree, a copy of one and an install prefix have one layout: programs in bin/, libraries in
// lib/, the resource library in res/, shipped data in share/kestrum/data. So the folder above the
// one a library of ours was loaded from is the tree's root, and shipped data lies below it.
#pragma once

#include <filesystem>

namespace kestrum {

// The root of the tree whose lib/ holds the library that contains `addressInLibrary` (any object
// or function of it), as the loader loaded it; empty when the loader cannot say.
std::filesystem::path TreeRootOf(const void* addressInLibrary);

// The shipped data folder of that tree (KESTRUM_SHIPPED_DATA below the root); empty without a root.
std::filesystem::path ShippedDataFolderOf(const void* addressInLibrary);

}  // namespace kestrum
