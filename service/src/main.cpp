#include <exception>
#include <iostream>

#include "app/options.hpp"
#include "app/service_app.hpp"

int main(int argc, char** argv) {
  using namespace quorvel::service::app;
  auto parsed = parseOptions(argc, argv);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << *error << "\n\n" << usage();
    return 2;
  }
  const auto& options = std::get<Options>(parsed);
  if (options.help) {
    std::cout << usage();
    return 0;
  }
  try {
    return runService(options);
  } catch (const std::exception& error) {
    std::cerr << "quorvel-mail-service: " << error.what() << std::endl;
    return 1;
  }
}
