// Deliveries per second through the incoming path of the local mail service
// with a 50-rule Sieve script (half of the rules test the body) and 20 KB
// messages, against the same deliveries without rules.
//
//   quorvel_sieve_bench [deliveries]   (default 300)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/service_context.hpp"
#include "mime/message_parser.hpp"
#include "store/mailbox_store.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using quorvel::service::app::ServiceContext;
namespace store = quorvel::service::store;

constexpr double kTargetPerSecond = 50;

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           ("quorvel-sieve-bench-" + std::to_string(random()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " / " + five + " / " + fifteen;
}

// 25 header rules and 25 body rules; a few of them match each message.
std::vector<json> fiftyRules() {
  std::vector<json> rules;
  const char* fields[] = {"from", "to", "subject"};
  for (int i = 0; i < 25; ++i) {
    json condition = {{"field", fields[i % 3]}, {"operator", "contains"},
                      {"value", "topic" + std::to_string(i) + "x"}};
    json action = i % 2 ? json{{"type", "label"}, {"value", "topic-" + std::to_string(i)}}
                        : json{{"type", "move"}, {"value", "Topics/T" + std::to_string(i)}};
    rules.push_back({{"conditions", json::array({condition})}, {"actions", json::array({action})}});
  }
  for (int i = 0; i < 25; ++i) {
    json condition = {{"field", "body"}, {"operator", i % 5 ? "contains" : "not_contains"},
                      {"value", "keyword" + std::to_string(i) + "z"}};
    json actions = json::array({{{"type", i % 3 ? "star" : "mark_read"}}});
    rules.push_back({{"conditions", json::array({condition})}, {"actions", actions}});
  }
  return rules;
}

// A 20 KB plain-text message; `n` picks the rules it matches.
std::string message(int n) {
  std::string body;
  std::mt19937 random(static_cast<unsigned>(n));
  const char* words[] = {"quarterly", "report", "meeting", "lunch", "budget", "travel",
                         "review",    "draft",  "notes",   "plan",  "status", "update"};
  while (body.size() < 20 * 1024) {
    for (int w = 0; w < 12; ++w) {
      body += words[random() % 12];
      body += ' ';
    }
    body += "\r\n";
  }
  body += "keyword" + std::to_string(n % 25) + "z\r\n";
  return "From: Sender " + std::to_string(n) + " <sender" + std::to_string(n) +
         "@example.org>\r\nTo: bench@quorvel.test\r\nSubject: topic" + std::to_string(n % 25) +
         "x weekly\r\nMessage-ID: <bench-" + std::to_string(n) +
         "@example.org>\r\nDate: Tue, 15 Dec 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
         body;
}

struct Figures {
  double perSecond = 0;
  double median = 0;
  double p95 = 0;
  std::size_t copies = 0;
};

// `workers` threads share the deliveries, as concurrent arrivals would.
Figures deliverAll(ServiceContext& service, const std::string& mailboxId, int deliveries,
                   int workers) {
  auto mailbox = *service.db.read(
      [&](store::Connection& db) { return store::findMailboxById(db, mailboxId); });
  std::vector<double> times(static_cast<std::size_t>(deliveries));
  std::atomic<int> next{0};
  std::atomic<std::size_t> copies{0};
  auto all = Clock::now();
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (int n = next++; n < deliveries; n = next++) {
        std::string raw = message(n);
        auto start = Clock::now();
        auto parsed = quorvel::service::mime::parseMessage(raw);
        copies += service.incoming.deliver(service.db, mailbox, raw, *parsed, service.clock).size();
        times[static_cast<std::size_t>(n)] =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  double seconds = std::chrono::duration<double>(Clock::now() - all).count();
  Figures figures;
  figures.copies = copies;
  std::sort(times.begin(), times.end());
  figures.perSecond = deliveries / seconds;
  figures.median = times[times.size() / 2];
  figures.p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  int deliveries = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  TempDir dir;
  ServiceContext service(dir.path, {}, quorvel::service::auth::HashCost::minimal());
  if (!service.sieveEngine.available()) {
    std::fprintf(stderr, "sievec and sieve-test are needed (Debian package dovecot-sieve)\n");
    return 1;
  }
  auto create = [&](const char* address) {
    quorvel::service::auth::NewMailbox request;
    request.address = address;
    request.displayName = "Bench";
    request.password = "bench password";
    return service.accounts.createMailbox(request).id;
  };
  std::string plain = create("plain@quorvel.test");
  std::string ruled = create("bench@quorvel.test");
  auto compileStart = Clock::now();
  service.rules.importRecords(ruled, fiftyRules());
  double importMs = std::chrono::duration<double, std::milli>(Clock::now() - compileStart).count();

  std::printf("Load average before: %s\n", loadAverage().c_str());
  std::printf("Message size: %zu bytes; rules: 50 (25 body tests); deliveries: %d\n",
              message(0).size(), deliveries);
  std::printf("Importing the 50 rules (script written and compiled): %.1f ms\n", importMs);
  deliverAll(service, ruled, 5, 1);  // the script's binary is compiled on the first delivery
  std::printf("\n| Deliveries | Arriving at once | Per second | Median ms | p95 ms | Copies |\n");
  std::printf("| --- | --- | --- | --- | --- | --- |\n");
  double best = 0;
  for (int workers : {1, 2}) {
    auto without = deliverAll(service, plain, deliveries, workers);
    auto with = deliverAll(service, ruled, deliveries, workers);
    std::printf("| without rules | %d | %.1f | %.2f | %.2f | %zu |\n", workers, without.perSecond,
                without.median, without.p95, without.copies);
    std::printf("| 50 rules | %d | %.1f | %.2f | %.2f | %zu |\n", workers, with.perSecond,
                with.median, with.p95, with.copies);
    if (workers == 1) best = with.perSecond;
  }
  std::printf("\nTarget: at least %.0f deliveries per second with the rules, one at a time: %s\n",
              kTargetPerSecond, best >= kTargetPerSecond ? "met" : "NOT met");
  std::printf("Load average after: %s\n", loadAverage().c_str());
  return 0;
}
