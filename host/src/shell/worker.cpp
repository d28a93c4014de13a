#include "shell/worker.h"

#include <gio/gio.h>

#include <memory>

namespace quorvel::host {
namespace {

struct Job {
  std::function<CallResult()> work;
  Reply reply;
  CallResult result;
};

CallResult guarded(const std::function<CallResult()>& work) {
  try {
    return work();
  } catch (const std::exception& e) {
    return CallResult::failure(e.what());
  }
}

// The GTask owns the job and releases it when the task is finalised.
void job_free(gpointer data) {
  std::unique_ptr<Job> owned(static_cast<Job*>(data));
}

void run_in_thread(GTask*, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<Job*>(data);
  job->result = guarded(job->work);
}

void finished(GObject*, GAsyncResult* result, gpointer) {
  auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
  job->reply(std::move(job->result));
}

}  // namespace

void run_on_worker(std::function<CallResult()> work, Reply reply) {
  auto job = std::make_unique<Job>(Job{std::move(work), std::move(reply), {}});
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, finished, nullptr);
  g_task_set_task_data(task, job.release(), job_free);
  g_task_run_in_thread(task, run_in_thread);
}

void run_now(const std::function<CallResult()>& work, const Reply& reply) {
  reply(guarded(work));
}

}  // namespace quorvel::host
