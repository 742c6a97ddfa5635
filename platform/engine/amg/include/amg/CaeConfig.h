// CaeConfig: the engine's configuration store, named text values in two scopes.
//
// Values live in an INI file: the path in the environment variable KESTRUM_CONFIG, else
// "kestrum.ini" in the per-user folder ($KESTRUM_USER_DIR, else $XDG_CONFIG_HOME/kestrum, else
// ~/.config/kestrum). Scope 0 (user settings) is the section [User], scope 1 (installation
// settings) the section [Common]. A lookup in scope 0 falls back to scope 1; a lookup that finds
// nothing in the file falls back to the built-in defaults of an embedded set-up, found from the
// tree the engine's libraries were loaded from (a build tree, a copy of one or an install prefix;
// kestrum/installed_tree.h), so that a copied or installed build uses its own:
//   "Root Directory"     the tree's shipped data folder, share/kestrum/data (read only)
//   "Common Directory"   the tree's root (the resource library is in its res/ folder)
// Both are absent when the loader cannot say where the library lies.
//   "Scratch Directory"  a per-user temporary folder ($KESTRUM_USER_DIR/scratch, else
//                        $TMPDIR/kestrum-<uid>), created when first asked for (ScratchDirectory)
//   "Graph Font"         "Arial"
// "Graph Axes Font" has no default: a graph without it takes the "Graph Font" for its axes.
// Anything else (for example "MatLibLoc" or "EnableBrowserRebuild") is absent until set.
// Names match without regard to ASCII case; values are trimmed of surrounding blanks.
// CaeConfigSettings.h lists every setting the program reads with the section it is read from.
//
// The file is read on first use and written at once by SetValue, atomically (temporary file,
// fsync, rename), keeping every other line of it as it was. A missing file means "defaults only"
// (with a level-1 warning when KESTRUM_CONFIG names a file in a folder that does not exist, since it
// can then never be written). A malformed line, a setting outside [User] and [Common] (above both,
// or in a section of another name) and a setting of [Common] placed in [User] get a level-1 warning
// naming the file, the line and the setting, and are kept untouched; the values that could be read
// stay readable. So do a setting the program does not read (CaeConfigSettings.h; the warning names
// the one whose name is near, when one is) and a setting given again in its section (the first
// one given is the one read), with their values. A whole-number setting that is no number in its range gets a level-1
// warning, once per file read, naming the file, the line, the setting, its value and what is used instead. A
// settings file that is no regular file (a folder, a named pipe, a device) or whose read fails (an I/O error) gets a
// level-1 warning saying so with the system's reason; only the defaults are used then, and the file is never replaced
// by a write, which would lose the settings it may hold. A refused or failed write gets a level-1 warning and changes
// nothing.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "amg/CaeString.h"

// The numbers a whole-number setting may hold, and what the program does when it holds another.
struct CaeConfigNumber {
  long low;
  long high;
  const char* instead;  // said in the warning: "the cores found free", "on (1)"
};

class CaeConfig {
 public:
  // Records the installation's identity (mode, company, key path, version) and loads the file.
  static void InitSystem(int mode, const CaeString& company, const CaeString& keyPath, const CaeString& version);

  // The value's text, or nothing when it is absent.
  static std::optional<CaeString> GetValue(const CaeString& name, int scope = 1);
  // Puts the value's text in `value` and answers true; leaves `value` unchanged when absent.
  static bool GetValue(int scope, const CaeString& name, CaeString& value);
  // The value as a whole number within `range`; nothing when it is absent or empty, or when it is something
  // else (not a number, out of the range, too long to be a number), which is warned of.
  static std::optional<long> GetNumber(const CaeString& name, int scope, const CaeConfigNumber& range);

  // Stores a value and writes the file; false when the file could not be written (the stored
  // values are then unchanged).
  static bool SetValue(const CaeString& name, const CaeString& value, int scope);
  static bool SetValue(int scope, const CaeString& name, const CaeString& value);

  // The folder of the jobs' files: "Scratch Directory" read as a user setting ([User], else
  // [Common], else the default), as a designer means it: a pair of quotes around it dropped, a
  // backslash read as "/", "~" alone or before "/" as $HOME. A value that names no absolute folder
  // (empty, or relative, which would follow the folder a program is started in) is warned of once
  // per file read, with the default used instead. A folder set is never made here: one that is
  // missing is refused by the work that needs it, naming it. Every program finds it here, so that
  // the host and the study tool agree.
  static std::optional<std::filesystem::path> ScratchDirectory();

  // The locale suffix of the resource library and the menu file ("ENU").
  static CaeString GetOndrelLocale();
  // The file in use.
  static std::filesystem::path FilePath();
  // Why the file in use is there but could not be read (a read of it failed, "it could not be
  // read: Input/output error"), read if it has not been; empty when it was read, is not there or
  // is no file. Told of as a warning when it was read; a program ends its run non-zero on it.
  static std::string ReadFailure();
  // The per-user folder: $KESTRUM_USER_DIR, else $XDG_CONFIG_HOME/kestrum, else ~/.config/kestrum
  // (it may not exist yet). The settings file lies in it unless KESTRUM_CONFIG names another.
  static std::filesystem::path UserFolder();
  // Forgets what was read, so the next access reads the file again (KESTRUM_CONFIG included).
  static void Reset();
};
