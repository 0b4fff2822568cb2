/*
 * Runs a function on a system thread and counts usable processors, once for Windows and once for
 * pthreads. thread_start puts the function and its argument in the caller's record, and
 * thread_entry calls them from there. The record's 64-bit handle then carries the thread to
 * thread_join, so each successful start takes exactly one join.
 */
#include "platform/platform.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <process.h>

static unsigned __stdcall thread_entry(void* p) {
  const PlatformThread* thread = static_cast<const PlatformThread*>(p);
  thread->run(thread->arg);
  return 0;
}

// _beginthreadex rather than CreateThread, since the thread uses the C runtime. The size
// is a reservation: pages are committed as the stack grows.
bool thread_start(PlatformThread& thread, void (*run)(void*), void* arg) {
  // Both fields are set before the thread exists, since it may read them before the creating call
  // returns.
  thread.run = run;
  thread.arg = arg;
  const uintptr_t h = _beginthreadex(nullptr, static_cast<unsigned>(THREAD_STACK_BYTES), thread_entry, &thread,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  thread.handle = static_cast<uint64_t>(h);
  // _beginthreadex reports failure as 0, not as -1.
  return h != 0;
}

void thread_join(PlatformThread& thread) {
  HANDLE h = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(thread.handle));
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
  thread.handle = 0;
}

int processor_count() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  int n = 0;
  // Each round clears the lowest set bit, so a mask of 1011 counts 3.
  for (; process; process &= process - 1) ++n;
  return n;
}


#else
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

static_assert(sizeof(pthread_t) <= sizeof(uint64_t), "a thread handle must fit the record");

static void* thread_entry(void* p) {
  const PlatformThread* thread = static_cast<const PlatformThread*>(p);
  thread->run(thread->arg);
  return nullptr;
}

bool thread_start(PlatformThread& thread, void (*run)(void*), void* arg) {
  thread.run = run;
  thread.arg = arg;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, THREAD_STACK_BYTES);
  pthread_t t;
  const int err = pthread_create(&t, &attr, thread_entry, &thread);
  pthread_attr_destroy(&attr);
  if (err != 0) return false;
  // pthread_t may be narrower than the field; zeroing first leaves no stale bytes beside the copy.
  thread.handle = 0;
  std::memcpy(&thread.handle, &t, sizeof t);
  return true;
}

void thread_join(PlatformThread& thread) {
  pthread_t t;
  std::memcpy(&t, &thread.handle, sizeof t);
  pthread_join(t, nullptr);
  thread.handle = 0;
}

int processor_count() {
#ifdef __linux__
  cpu_set_t set;
  // The call fails when the kernel's mask is larger than cpu_set_t; the online count then serves.
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 when it cannot tell, which becomes 1.
  return n > 0 ? static_cast<int>(n) : 1;
}

#endif
