#pragma once

namespace quorvel::service::mail {

// Behaviour switches of the mail operations, fixed at start-up.
struct MailOptions {
  // When set, a flag change gives the message a new identifier (as maildir
  // file names do) and the answer reports it as `newFilename`.
  bool renameOnFlagChange = false;
};

}  // namespace quorvel::service::mail
