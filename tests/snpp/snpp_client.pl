#!/usr/bin/perl
# A real paging client (Net::SNPP) for the server tests: logs in, sends one message with
# PAGE/MESS/SEND and one with PAGE/DATA/SEND, then quits. Prints one line per step: the
# step, "ok" or "failed", and the server's reply.
# Usage: snpp_client.pl PORT USER PASSWORD PAGER MESSAGE DATA-LINE...
use strict;
use warnings;
use Net::SNPP;

my ($port, $user, $password, $pager, $message, @data) = @ARGV;
my $snpp = Net::SNPP->new('127.0.0.1', Port => $port, Timeout => 10) or die "no greeting\n";
sub step {
    my ($name, $ok) = @_;
    my $reply = $snpp->code() . ' ' . $snpp->message();
    $reply =~ s/\s+$//;
    print "$name ", ($ok ? 'ok' : 'failed'), " $reply\n";
}
step('login', $snpp->login($user, $password));
step('send', $snpp->send(Pager => $pager, Message => $message));
step('page', $snpp->pager_id($pager));
step('data', $snpp->data(map { "$_\n" } @data));
step('send', $snpp->send());
$snpp->quit();
