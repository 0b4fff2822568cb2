// The engine as a child process on Windows, started the way a GUI starts it: CreatePipe for
// its standard input and output, then CreateProcess. At a console it reads the console
// instead, and the test types into it.
#ifdef _WIN32
#include <windows.h>

#include "protocol/engine_process.h"

namespace {

HANDLE handle_of(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
intptr_t ref_of(HANDLE h) { return reinterpret_cast<intptr_t>(h); }

// CreateProcess takes one command line; quoting every argument keeps blanks inside it.
std::string command_line(const std::vector<std::string>& args) {
  std::string line = "\"" + std::string(QUORVIK_BINARY) + "\"";
  for (const std::string& a : args) line += " \"" + a + "\"";
  return line;
}

// A pipe whose child end the engine inherits; the test's own end stays private, or the
// engine would hold it open and never see the end of its input.
bool child_pipe(HANDLE& read_end, HANDLE& write_end, bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return false;
  SetHandleInformation(child_reads ? write_end : read_end, HANDLE_FLAG_INHERIT, 0);
  return true;
}

// stdin_handle is inherited by the engine as its standard input; its output always comes
// through a pipe, and it shares the test's standard error.
bool start_child(EngineProcess& e, const std::vector<std::string>& args, HANDLE stdin_handle) {
  HANDLE out_read, out_write;
  if (!child_pipe(out_read, out_write, false)) return false;
  HANDLE err = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &err, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = stdin_handle;
  si.hStdOutput = out_write;
  si.hStdError = err;
  PROCESS_INFORMATION pi = {};
  std::string line = command_line(args);
  const BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(out_write);
  if (err) CloseHandle(err);
  if (!started) {
    CloseHandle(out_read);
    return false;
  }
  CloseHandle(pi.hThread);
  e.pid = ref_of(pi.hProcess);
  e.from_engine = ref_of(out_read);
  e.pending.clear();
  return true;
}

}  // namespace

bool engine_start(EngineProcess& e, const std::vector<std::string>& args) {
  HANDLE in_read, in_write;
  if (!child_pipe(in_read, in_write, true)) return false;
  const bool started = start_child(e, args, in_read);
  CloseHandle(in_read);
  if (!started) {
    CloseHandle(in_write);
    return false;
  }
  e.to_engine = ref_of(in_write);
  return true;
}

bool engine_start_at_console(EngineProcess& e, const std::vector<std::string>& args) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE console = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return false;
  DWORD mode;
  const bool started = GetConsoleMode(console, &mode) && start_child(e, args, console);
  CloseHandle(console);
  e.to_engine = -1;
  return started;
}

bool console_type(const std::string& keys) {
  HANDLE console = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return false;
  bool typed = true;
  for (char c : keys) {
    INPUT_RECORD press[2] = {};
    for (int i = 0; i < 2; i++) {
      press[i].EventType = KEY_EVENT;
      KEY_EVENT_RECORD& k = press[i].Event.KeyEvent;
      k.bKeyDown = i == 0;
      k.wRepeatCount = 1;
      k.wVirtualKeyCode = c == '\r' ? VK_RETURN : LOBYTE(VkKeyScanA(c));
      k.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyA(k.wVirtualKeyCode, MAPVK_VK_TO_VSC));
      k.uChar.UnicodeChar = static_cast<WCHAR>(static_cast<unsigned char>(c));
    }
    DWORD written = 0;
    typed = typed && WriteConsoleInputW(console, press, 2, &written) && written == 2;
  }
  CloseHandle(console);
  return typed;
}

void engine_write(EngineProcess& e, const std::string& text) {
  size_t done = 0;
  while (e.to_engine >= 0 && done < text.size()) {
    DWORD n = 0;
    if (!WriteFile(handle_of(e.to_engine), text.data() + done, static_cast<DWORD>(text.size() - done), &n, nullptr) ||
        n == 0)
      return;
    done += n;
  }
}

void engine_close_input(EngineProcess& e) {
  if (e.to_engine >= 0) CloseHandle(handle_of(e.to_engine));
  e.to_engine = -1;
}

// Anonymous pipes have no timed read; a peek tells when a read would not wait.
int engine_read_some(EngineProcess& e, char* buf, int size, int timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (;;) {
    DWORD avail = 0;
    if (!PeekNamedPipe(handle_of(e.from_engine), nullptr, 0, nullptr, &avail, nullptr)) return -1;
    if (avail > 0) {
      DWORD n = 0;
      const DWORD want = avail < static_cast<DWORD>(size) ? avail : static_cast<DWORD>(size);
      if (!ReadFile(handle_of(e.from_engine), buf, want, &n, nullptr) || n == 0) return -1;
      return static_cast<int>(n);
    }
    if (GetTickCount64() >= deadline) return 0;
    Sleep(1);
  }
}

int engine_wait_exit(EngineProcess& e, int timeout_ms) {
  if (WaitForSingleObject(handle_of(e.pid), static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) {
    engine_stop(e);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(handle_of(e.pid), &code);
  CloseHandle(handle_of(e.pid));
  e.pid = -1;
  return static_cast<int>(code);
}

int64_t engine_cpu_ms(const EngineProcess& e) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(handle_of(e.pid), &created, &exited, &kernel, &user)) return 0;
  auto ticks = [](const FILETIME& t) { return (int64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return (ticks(kernel) + ticks(user)) / 10000;  // 100-nanosecond units
}

void engine_stop(EngineProcess& e) {
  if (e.pid >= 0) {
    TerminateProcess(handle_of(e.pid), 1);
    WaitForSingleObject(handle_of(e.pid), INFINITE);
    CloseHandle(handle_of(e.pid));
    e.pid = -1;
  }
  engine_close_input(e);
  if (e.from_engine >= 0) CloseHandle(handle_of(e.from_engine));
  e.from_engine = -1;
}
#endif
