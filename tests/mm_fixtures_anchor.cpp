// Gives every test folder's fixture library at least one source.
