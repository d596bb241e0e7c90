// Workers: threads that end when asked, never from outside.
//
// A stop request sets a flag that the worker reads between its steps, wakes
// the worker from its waits, and ends the child process that the worker runs
// at that moment (a child is tied to its worker by WorkerChild). So a worker
// stops at a point where it holds no lock and no half-written state, and it
// leaves no child behind.
//
// Requests never wait. Whoever must know that workers have ended waits for
// them with stopAllWorkers.
#pragma once

#include <windows.h>

#include <memory>

namespace worker_detail {
struct WorkerState;
}

// A handle on one worker; copies name the same worker. An empty handle names none.
class Worker {
 public:
  Worker() = default;
  explicit operator bool() const { return state_ != nullptr; }
  // Asks the worker to stop and returns at once.
  void requestStop() const;
  bool stopRequested() const;
  bool finished() const;
  // Waits until the worker's routine has returned or timeoutMs has passed;
  // true when it has returned (also for an empty handle). Not for the
  // user-interface thread: the worker may be writing one of its windows.
  bool waitFinished(int timeoutMs) const;

 private:
  friend Worker startWorkerThread(std::shared_ptr<worker_detail::WorkerState>);
  friend Worker currentWorker();
  explicit Worker(std::shared_ptr<worker_detail::WorkerState> state) : state_(std::move(state)) {}
  std::shared_ptr<worker_detail::WorkerState> state_;
};

// Runs routine(argument) on a new thread as a worker; an empty handle when
// the thread could not start.
Worker startWorker(void (*routine)(int), int argument);
Worker startWorker(void (*routine)());

// For the calling thread: whether its worker has been asked to stop (false on
// a thread that is no worker).
bool stopRequested();
// Sleeps ms milliseconds, or less when the calling worker is asked to stop.
// True when it slept the whole time; false when it was asked to stop.
bool sleepUnlessStopped(int ms);

// The worker that runs the calling thread, as a handle (empty elsewhere).
Worker currentWorker();

// Asks every running worker to stop, then waits until all have ended or
// timeoutMs has passed, handling messages sent to the calling thread
// meanwhile (a worker may be writing a window of this thread). True when
// every worker has ended.
bool stopAllWorkers(int timeoutMs);
// The number of workers whose routines have not returned.
int runningWorkerCount();

// Ties a child process to the calling thread's worker for its lifetime: a
// stop request (made before or while it lives) terminates the child. On a
// thread that is no worker it does nothing. The process handle must stay
// open while this lives.
class WorkerChild {
 public:
  explicit WorkerChild(HANDLE process);
  ~WorkerChild();
  WorkerChild(const WorkerChild&) = delete;
  WorkerChild& operator=(const WorkerChild&) = delete;

 private:
  std::shared_ptr<worker_detail::WorkerState> state_;
};
