// The hand-written part of the demo mail: conversations, invitations, newsletters, documents,
// drafts and scheduled messages that show every feature of the client at least once. Each
// scenario is one unit of the mailbox assembly, added in order of importance.
#pragma once

#include "mail_composer.hpp"

namespace quorvel::demo {

void writeWorkShowcase(MailComposer& composer);
void writePersonalShowcase(MailComposer& composer);
void writeServiceShowcase(MailComposer& composer);

inline void writeShowcaseMail(MailComposer& composer) {
  writeWorkShowcase(composer);
  writePersonalShowcase(composer);
  writeServiceShowcase(composer);
}

}  // namespace quorvel::demo
