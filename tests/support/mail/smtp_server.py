"""The SMTP server behind SmtpServer (smtp_server.h).

Usage: smtp_server.py plain|starttls|tls PORT USER PASSWORD CERTIFICATE KEY

It takes one command a line on standard input, answers each on standard output, and ends when its input does.
In an answer a text is its length, a line feed and its bytes; a list is its length as a text, then its items.
"""

import asyncio
import email
import email.policy
import logging
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


def encode(value):
    if isinstance(value, tuple):
        return b"".join(map(encode, value))
    if isinstance(value, list):
        return encode(str(len(value))) + encode(tuple(value))
    data = value if isinstance(value, bytes) else str(value).encode("utf-8", "surrogateescape")
    return b"%d\n%s" % (len(data), data)


def describe(envelope):
    """The fields of a ReceivedMail, in their order."""
    message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)

    def people(header):
        addresses = message[header].addresses if header in message else []
        return [f"{address.display_name} <{address.addr_spec}>".strip() for address in addresses]

    def body(subtype):
        part = message.get_body((subtype,))
        return part.get_content() if part else ""

    def files(disposition):
        return [
            (part.get_filename(""), part.get_content_type(), part.get("Content-ID", ""), part.get_payload(decode=True))
            for part in message.iter_parts()
            if part.get_content_disposition() == disposition and part.get_content_maintype() != "text"
        ]

    return (envelope.mail_from, envelope.rcpt_tos, people("From"), people("To"), people("Cc"),
            message.get("Subject", ""), body("html"), body("plain"), files("inline"), files("attachment"),
            envelope.original_content)


class Mailbox:
    def __init__(self):
        self.mails = []
        self.dropping = False
        self.answering = asyncio.Event()
        self.answering.set()

    async def handle_RCPT(self, server, session, envelope, address, options):
        if address.startswith("refused@"):
            return "550 No such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.mails.append(describe(envelope))
        await self.answering.wait()
        return "250 OK"

    def obey(self, command):
        if command == "hold":
            self.answering.clear()
        elif command == "drop":
            self.dropping = True
        elif command == "resume":
            self.dropping = False
            self.answering.set()
        return self.mails if command == "received" else "done"


class Session(SMTP):
    async def smtp_DATA(self, argument):
        if not self.event_handler.dropping:
            return await super().smtp_DATA(argument)
        await self.push("354 Go ahead")
        await self._reader.readline()
        self.transport.abort()


def answer(value):
    sys.stdout.buffer.write(encode(value))
    sys.stdout.buffer.flush()


async def serve(mode, port, user, password, certificate, key):
    context = None
    if mode != "plain":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)

    def authenticate(server, session, envelope, mechanism, given):
        return AuthResult(success=tuple(given) == (os.fsencode(user), os.fsencode(password)), handled=False)

    starttls = mode == "starttls"
    mailbox = Mailbox()
    loop = asyncio.get_running_loop()
    await loop.create_server(
        lambda: Session(mailbox, hostname="localhost", tls_context=context if starttls else None,
                        require_starttls=starttls, authenticator=authenticate, auth_required=mode != "plain",
                        auth_require_tls=mode != "tls"),
        "127.0.0.1", int(port), ssl=context if mode == "tls" else None)

    answer("listening")
    while command := await loop.run_in_executor(None, sys.stdin.readline):
        answer(mailbox.obey(command.strip()))
    os._exit(0)  # without waiting for the sessions that are still open


logging.disable()  # the tests break connections on purpose
asyncio.run(serve(*sys.argv[1:]))
