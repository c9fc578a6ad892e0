#pragma once
// The registrations of the messaging classes that need no windows: the mail message and its body
// with their address values and attributes, the personal address book, and the person entries.
// The client's services start-up and the local service both run them.

void RegisterMessagingClasses();
