# Sourced by the build tests: copy_project SOURCE WORK puts the project as a fresh clone
# has it (no build trees) into WORK/quorvik, with the shared folder beside it as the
# scripts expect.
copy_project() {
  local src="$1" work="$2"
  rm -rf "$work"
  mkdir -p "$work/quorvik"
  tar -C "$src" --exclude='./build*' --exclude='./dist' --exclude='./.git' -cf - . | tar -C "$work/quorvik" -xf -
  ln -s "$(cd "$src/.." && pwd)/shared" "$work/shared"
}
