// Measures the local mail service's store on realistic and large mailboxes:
// demo seeding, folder pages, folder counts, search and message reads.
//
//   quorvel_service_bench [messages-per-mailbox]   (default 50000)

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "app/demo_source.hpp"
#include "app/mailbox_seeder.hpp"
#include "app/service_context.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using quorvel::service::app::ServiceContext;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long peakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Median of several runs of `work`, in milliseconds.
double median(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    work();
    times.push_back(millisSince(start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           ("quorvel-service-bench-" + std::to_string(random()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// Seeds the demo mailboxes with `size` messages each (0: the default demo) and
// reports how long generation and storing took.
std::string seed(ServiceContext& service, std::size_t size) {
  auto start = Clock::now();
  auto mailboxes = quorvel::service::app::demoMailboxes(service.clock.nowSeconds(), size);
  if (!mailboxes) {
    std::printf("the demo data generator is not built in\n");
    std::exit(1);
  }
  std::size_t messages = 0;
  for (const auto& mailbox : *mailboxes) messages += mailbox.messages.size();
  double generated = millisSince(start);
  start = Clock::now();
  quorvel::service::app::seedMailboxes(service, *mailboxes, "bench-password");
  double stored = millisSince(start);
  std::printf(
      "seed %zu messages in %zu mailboxes: generate %.0f ms, store %.0f ms (%.2f ms/message)\n",
      messages, mailboxes->size(), generated, stored,
      stored / static_cast<double>(messages ? messages : 1));
  return service.accounts.login("demo@quorvel.test", "bench-password", "bench")["mailbox"]["_id"];
}

void measure(ServiceContext& service, const std::string& mailbox) {
  auto folders = service.folders.listFolders(mailbox)["folders"];
  long long total = 0;
  for (const auto& folder : folders) total += folder["total"].get<long long>();
  std::printf("mailbox holds %lld messages\n", total);

  std::printf("  folder counts            %8.2f ms\n",
              median(9, [&] { service.folders.listFolders(mailbox); }));
  std::printf("  INBOX page 1 (200)       %8.2f ms\n",
              median(9, [&] { service.reader.listMessages(mailbox, "INBOX", 1, 200); }));
  std::printf("  Archive page 20 (200)    %8.2f ms\n",
              median(9, [&] { service.reader.listMessages(mailbox, "Archive", 20, 200); }));
  std::printf("  starred page 1 (200)     %8.2f ms\n",
              median(9, [&] { service.reader.listMessages(mailbox, "starred", 1, 200); }));
  auto first = service.reader.listMessages(mailbox, "INBOX", 1, 1)["messages"][0]["filename"];
  std::printf("  getMessage (peek)        %8.2f ms\n",
              median(9, [&] { service.reader.getMessage(mailbox, first, true); }));
  for (const char* query : {"invoice", "meeting tomorrow", "-newsletter from:a", "subject:report",
                            "has:attachment larger:100K", "is:unread in:inbox", "label:work",
                            "after:2020/01/01 before:2030/01/01 project"}) {
    auto answer = service.search.search(mailbox, query, "anywhere", 100, 1);
    double time = median(7, [&] { service.search.search(mailbox, query, "anywhere", 100, 1); });
    std::printf("  search %-36s %8.2f ms  (%zu%s hits)\n", query, time, answer["messages"].size(),
                answer["hasMore"].get<bool>() ? "+" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::size_t size =
      argc > 1 ? static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10)) : 50000;
  {
    TempDir dir;
    ServiceContext service(dir.path, {});
    std::printf("== default demo mailboxes\n");
    measure(service, seed(service, 0));
  }
  {
    TempDir dir;
    ServiceContext service(dir.path, {});
    std::printf("== large mailboxes (%zu messages each)\n", size);
    measure(service, seed(service, size));
  }
  std::printf("peak memory %ld MiB\n", peakRssMiB());
  return 0;
}
