# The paths that the calls of an strace log (strace -f -e trace=%file) write, one a line: a file
# opened for writing or made, a folder made, a rename, link, removal, a change of mode, owner or
# times (a link made: the link, not what it names). Sourced by the tests that check where a program writes.
#   written_paths LOG           the calls that succeeded
#   written_paths LOG tried     those that failed too, but for a folder made where one is (EEXIST)
written_paths() {
  local failed=' = -1 '
  [ "${2:-}" != tried ] || failed=' = -1 EEXIST '
  grep -v "$failed" "$1" |
    grep -E '^[0-9]+ +((open|openat|openat2|creat)\(.*(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_TMPFILE)|(mkdir|mkdirat|mknod|mknodat|rename|renameat|renameat2|unlink|unlinkat|rmdir|link|linkat|symlink|symlinkat|truncate|chmod|fchmodat|chown|lchown|fchownat|utime|utimes|utimensat|futimesat|setxattr|lsetxattr|removexattr|lremovexattr)\()' |
    sed -E 's/^([0-9]+ +symlink(at)?\()"[^"]*"/\1/' |
    grep -oE '"[^"]*"' | tr -d '"' | grep -vE '^(/proc/self/fd/|$)' | sort -u || true
}
