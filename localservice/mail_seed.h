#pragma once
// Seeded mail: mail/<member>/NAME.mail is a message in that member's mailbox, as if the service had
// delivered it when the tree was seeded. From is a typed address (a member's name, or a gateway
// address such as INTERNET:reader@example.org); To and Cc list typed addresses (To defaults to the
// member); each Attach names a file under files/ that the message carries as an attached file.

struct lsSeedContext;
struct lsContentEntry;

void lsBuildSeededMail(lsSeedContext& theContext, const lsContentEntry& theEntry);
