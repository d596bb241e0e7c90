/*
 * Each worker is one WorkerState shared by its Worker handles, its own thread and a process-wide
 * registry. startWorkerThread registers the state before the suspended thread resumes, and
 * runWorker removes it once the routine returns. The thread_local `current` lets code on a worker
 * thread read its own stop flag, sleep on its wake event and tie child processes to it. A stop
 * request sets the flag, signals the event and terminates any tied child, all under childMutex.
 * stopAllWorkers stops and waits on snapshots of the registry until it is empty or the deadline
 * passes.
 */
#include "platform/workers.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/handle_owner.h"

namespace worker_detail {

// enable_shared_from_this lets currentWorker and WorkerChild turn the raw `current` pointer back
// into an owner; this works because the running thread itself holds a shared_ptr to the state.
struct WorkerState : std::enable_shared_from_this<WorkerState> {
  // Each startWorker overload sets one of plain or withInt; runWorker calls plain when it is set
  // and withInt otherwise.
  void (*plain)() = nullptr;
  void (*withInt)(int) = nullptr;
  int argument = 0;

  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  // A manual-reset event: once a stop sets it, it stays set, so every later wait in
  // sleepUnlessStopped returns at once.
  OwnedHandle wake{CreateEventW(nullptr, TRUE, FALSE, nullptr)};  // set by a stop request
  OwnedHandle thread;

  std::mutex childMutex;  // guards child against its owner clearing it
  HANDLE child = nullptr;

  // The lock makes setting the flag and checking child one step against the WorkerChild
  // constructor: a child tied before this is terminated here, and one tied afterwards sees stop
  // and is terminated there.
  void requestStop() {
    std::lock_guard lock(childMutex);
    stop = true;
    SetEvent(wake.get());
    if (child) TerminateProcess(child, 1);
  }
};

}  // namespace worker_detail

using worker_detail::WorkerState;

namespace {

std::mutex registryMutex;
std::vector<std::shared_ptr<WorkerState>> running;

// The state of the worker that runs this thread; the thread's own reference
// keeps it alive while the routine runs.
thread_local WorkerState* current = nullptr;

void unregister(const WorkerState* state) {
  std::lock_guard lock(registryMutex);
  std::erase_if(running, [&](const auto& s) { return s.get() == state; });
}

// p is the heap-allocated shared_ptr made in startWorkerThread; moving out of it and deleting it
// hands that reference to this thread for the routine's whole run.
DWORD WINAPI runWorker(void* p) {
  std::shared_ptr<WorkerState> state = std::move(*static_cast<std::shared_ptr<WorkerState>*>(p));
  delete static_cast<std::shared_ptr<WorkerState>*>(p);
  current = state.get();
  if (state->plain)
    state->plain();
  else
    state->withInt(state->argument);
  current = nullptr;
  // done is set before unregister, so finished() can turn true slightly before runningWorkerCount
  // drops.
  state->done = true;
  unregister(state.get());
  return 0;
}

// Waits for one thread, serving messages that other threads send to this
// one; false when the time ran out.
bool waitServingSentMessages(HANDLE thread, DWORD deadline) {
  for (;;) {
    DWORD now = GetTickCount();
    // The signed difference copes with GetTickCount wrapping: a deadline already passed gives a
    // negative value and so a zero wait, e.g. deadline 100, now 150 gives -50 and waits 0.
    DWORD left = static_cast<LONG>(deadline - now) > 0 ? deadline - now : 0;
    DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, left, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0) return true;
    // WAIT_OBJECT_0 + 1 means a sent message is queued; peeking with PM_QS_SENDMESSAGE delivers
    // it, and the loop waits again with the time left.
    if (r != WAIT_OBJECT_0 + 1) return false;
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

Worker startWorkerThread(std::shared_ptr<WorkerState> state) {
  // A wake event that could not be created gives an empty handle and no thread.
  if (!state->wake) return Worker();
  auto* carried = new std::shared_ptr<WorkerState>(state);
  // Suspended until it is registered, so it cannot end before it is known.
  HANDLE h = CreateThread(nullptr, 0, runWorker, carried, CREATE_SUSPENDED, nullptr);
  // On failure the heap copy is deleted here; otherwise runWorker deletes it.
  if (!h) {
    delete carried;
    return Worker();
  }
  state->thread.reset(h);
  {
    std::lock_guard lock(registryMutex);
    running.push_back(state);
  }
  ResumeThread(h);
  return Worker(std::move(state));
}

Worker startWorker(void (*routine)(int), int argument) {
  auto state = std::make_shared<WorkerState>();
  state->withInt = routine;
  state->argument = argument;
  return startWorkerThread(std::move(state));
}

Worker startWorker(void (*routine)()) {
  auto state = std::make_shared<WorkerState>();
  state->plain = routine;
  return startWorkerThread(std::move(state));
}

void Worker::requestStop() const {
  if (state_) state_->requestStop();
}

bool Worker::stopRequested() const { return state_ && state_->stop; }

bool Worker::finished() const { return !state_ || state_->done; }

bool Worker::waitFinished(int timeoutMs) const {
  if (!state_ || state_->done) return true;
  // A zero or negative timeout only polls; rechecking done counts a routine that has returned
  // while its thread is still ending.
  DWORD r = WaitForSingleObject(state_->thread.get(), timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 0);
  return r == WAIT_OBJECT_0 || state_->done;
}

bool stopRequested() { return current && current->stop; }

bool sleepUnlessStopped(int ms) {
  if (!current) {
    Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0);
    return true;
  }
  if (current->stop) return false;
  return WaitForSingleObject(current->wake.get(), ms > 0 ? static_cast<DWORD>(ms) : 0) == WAIT_TIMEOUT;
}

Worker currentWorker() { return current ? Worker(current->shared_from_this()) : Worker(); }

bool stopAllWorkers(int timeoutMs) {
  // One deadline for every round below; a negative timeout counts as zero.
  DWORD deadline = GetTickCount() + static_cast<DWORD>(timeoutMs > 0 ? timeoutMs : 0);
  // Workers may start others while they end; look again until none is left.
  for (;;) {
    std::vector<std::shared_ptr<WorkerState>> snapshot;
    {
      std::lock_guard lock(registryMutex);
      snapshot = running;
    }
    // The caller's own worker is left out, as it cannot wait for itself to end.
    std::erase_if(snapshot, [](const auto& s) { return s.get() == current; });
    if (snapshot.empty()) return true;
    for (auto& s : snapshot) s->requestStop();
    for (auto& s : snapshot)
      if (!waitServingSentMessages(s->thread.get(), deadline)) return false;
  }
}

int runningWorkerCount() {
  std::lock_guard lock(registryMutex);
  return static_cast<int>(running.size());
}

// Without a worker or a process, state_ stays empty and the destructor does nothing.
WorkerChild::WorkerChild(HANDLE process) {
  if (!current || !process) return;
  state_ = current->shared_from_this();
  std::lock_guard lock(state_->childMutex);
  if (state_->stop)
    TerminateProcess(process, 1);
  else
    state_->child = process;
}

WorkerChild::~WorkerChild() {
  if (!state_) return;
  std::lock_guard lock(state_->childMutex);
  state_->child = nullptr;
}
