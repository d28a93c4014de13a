// Measures the address book of the local mail service on a mailbox with many
// contacts: adding them, autocomplete as the recipient field asks for it, and
// the full list as the contacts tool loads it. Times are taken at the service
// (store, folding and JSON text), without the HTTP transport.
//
//   quorvel_contacts_bench [contacts] [report.md]   (default 20000, no report file)

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/service_context.hpp"
#include "auth/account_service.hpp"
#include "mail/address_suggestions.hpp"
#include "store/contact_store.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using quorvel::service::app::ServiceContext;

constexpr double kAutocompleteBudgetMs = 5;
constexpr double kListBudgetMs = 150;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Timing {
  double median = 0, p95 = 0, max = 0;
  double cpuMedian = 0;  // processor time of this thread: what a busy machine does not inflate
};

double threadCpuMillis() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

Timing timeRuns(int runs, const std::function<void()>& work) {
  work();  // warm-up
  std::vector<double> times, cpu;
  for (int i = 0; i < runs; ++i) {
    const double cpuStart = threadCpuMillis();
    auto start = Clock::now();
    work();
    times.push_back(millisSince(start));
    cpu.push_back(threadCpuMillis() - cpuStart);
  }
  std::sort(times.begin(), times.end());
  std::sort(cpu.begin(), cpu.end());
  return {times[times.size() / 2], times[std::min(times.size() - 1, (times.size() * 95) / 100)],
          times.back(), cpu[cpu.size() / 2]};
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           ("quorvel-contacts-bench-" + std::to_string(random()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::vector<std::string> kFirstNames = {
    "Anna",  "Jürgen", "Lena",  "Felix",  "Sophie", "Maximilian", "Müge",  "Chloé",  "Søren",
    "Priya", "Marcus", "Elif",  "Björn",  "Zoë",    "Hannah",     "Jonas", "Ingrid", "Oliver",
    "Maria", "Tom",    "Renée", "Dana",   "Luca",   "Mila",       "Nora",  "Omar",   "Paula",
    "Kim",   "Ines",   "Greta", "Hannes", "Ben",    "Carla",      "David", "Frank",  "Rosa"};
const std::vector<std::string> kLastNames = {
    "Müller",  "Schröder", "Bäumer", "Weber",   "Schmidt", "Becker",  "Hoffmann", "Schäfer",
    "Koch",    "Richter",  "Klein",  "Wolf",    "Neumann", "Schwarz", "Zimmermann", "Krüger",
    "Hartmann", "Lange",   "Raman",  "Webb",    "Dubois",  "Østergaard", "Yilmaz", "Costa",
    "Nowak",   "Okafor",   "Vogel",  "Jensen",  "Haddad",  "Brandt",  "Singh",    "Park"};
const std::vector<std::string> kCompanies = {
    "Brightwave", "Northwind Studio", "Atelier Lumière", "Nordlys", "Kaufhaus Nord",
    "Stromwerk Energie", "CodeHarbor", "Sakura Labs", "Aegean Design", "Tischlerei Krause", "",
    "", ""};

std::string lowerAscii(const std::string& value) {
  std::string out;
  for (unsigned char c : value) {
    if (c < 0x80 && std::isalpha(c)) out.push_back(static_cast<char>(std::tolower(c)));
  }
  return out;
}

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " / " + five + " / " + fifteen + " (" +
         std::to_string(std::thread::hardware_concurrency()) + " logical CPUs)";
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string reportPath = argc > 2 ? argv[2] : "";

  TempDir dir;
  ServiceContext service(dir.path, {}, quorvel::service::auth::HashCost::minimal());
  quorvel::service::auth::NewMailbox request;
  request.address = "bench@quorvel.test";
  request.displayName = "Bench";
  request.password = "bench-password";
  const std::string mailbox = service.accounts.createMailbox(request).id;

  std::mt19937 random(7);
  auto pick = [&](const std::vector<std::string>& list) { return list[random() % list.size()]; };
  auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    const std::string first = pick(kFirstNames), last = pick(kLastNames);
    nlohmann::json contact = {{"firstName", first},
                              {"lastName", last},
                              {"email", lowerAscii(first) + "." + lowerAscii(last) + std::to_string(i) +
                                            "@example.org"},
                              {"company", pick(kCompanies)},
                              {"phone", "+49 30 " + std::to_string(1000000 + i)}};
    if (i % 50 == 0) contact = {{"name", first + " " + last + " von Stein"}, {"email", "old" + std::to_string(i) + "@example.org"}};
    service.contacts.create(mailbox, contact);
  }
  const double added = millisSince(start);

  std::ostringstream report;
  report << "# Contacts benchmark of the local mail service\n\n"
         << "- Contacts in the mailbox: " << count << " (added in " << static_cast<long>(added)
         << " ms, " << added / count << " ms each, with validation and search words)\n"
         << "- Measured at the service: store query, folding and the JSON text of the answer; "
            "no HTTP transport\n"
         << "- Autocomplete: limit 8 as the recipient field asks, 1 warm-up then 60 runs; list: 1 "
            "warm-up then 15 runs\n\n"
         << "- Load average before the timed runs: " << loadAverage() << "\n\n"
         << "| Request | Median ms | p95 ms | Max ms | CPU median ms | Rows | Budget ms (median) | "
            "Within |\n"
         << "| --- | --- | --- | --- | --- | --- | --- | --- |\n";

  auto row = [&](const std::string& name, Timing timing, std::size_t rows, double budget) {
    char line[256];
    std::snprintf(line, sizeof line, "| %s | %.2f | %.2f | %.2f | %.2f | %zu | %.0f | %s |\n",
                  name.c_str(), timing.median, timing.p95, timing.max, timing.cpuMedian, rows,
                  budget, timing.median < budget ? "yes" : "no");
    report << line;
    std::fputs(line, stdout);
  };

  for (const char* query : {"m", "mül", "schröder", "anna", "bright", "jürgen mü", "example",
                            "von stein", "zz-none"}) {
    std::size_t rows = 0;
    auto timing = timeRuns(60, [&] {
      auto found = service.db.read([&](quorvel::service::store::Connection& db) {
        return quorvel::service::mail::suggestAddresses(db, mailbox, query, 8);
      });
      rows = found.size();
      (void)nlohmann::json({{"contacts", found}}).dump();
    });
    row(std::string("Autocomplete \"") + query + "\"", timing, rows, kAutocompleteBudgetMs);
  }

  std::size_t listed = 0;
  auto whole = timeRuns(15, [&] {
    auto answer = service.contacts.list(mailbox, "", -1);
    listed = answer["contacts"].size();
    (void)answer.dump();
  });
  row("Full list", whole, listed, kListBudgetMs);
  auto storeOnly = timeRuns(15, [&] {
    service.db.read([&](quorvel::service::store::Connection& db) {
      return quorvel::service::store::listContacts(db, mailbox, "", -1);
    });
  });
  row("Full list, store only", storeOnly, listed, kListBudgetMs);
  std::size_t filtered = 0;
  auto byQuery = timeRuns(15, [&] {
    auto answer = service.contacts.list(mailbox, "müller", -1);
    filtered = answer["contacts"].size();
    (void)answer.dump();
  });
  row("List with q \"müller\"", byQuery, filtered, kListBudgetMs);

  if (!reportPath.empty()) {
    std::ofstream(reportPath) << report.str()
                              << "\nBudgets: autocomplete median under 5 ms, the full list under "
                                 "150 ms.\n\nRun: `build/bench/service/quorvel_contacts_bench 20000 "
                                 "bench/service/CONTACTS-REPORT.md`\n";
  }
  return 0;
}
