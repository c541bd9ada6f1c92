/* The indexes the terminal's lookups need, for a store database made by the
   desktop program, which may lack them. Only adds indexes: no table, column
   or row changes. An index already there under the same name is left as it
   is, so running this again does nothing.

     isql-fb -ch UTF8 -user SYSDBA -password ... -i db/indexes.sql HOST:/path/to/store.fdb
*/

set term ^;
execute block as
  declare name varchar(63);
  declare ddl varchar(1000);
begin
  for select name, ddl from (
      select 'IX_URUNLER_UBARKOD' name, 'create index ix_urunler_ubarkod on urunler (ubarkod)' ddl from rdb$database
      union all select 'IX_URUNLER_OBRK2', 'create index ix_urunler_obrk2 on urunler (obrk2)' from rdb$database
      union all select 'IX_URUNLER_UAD', 'create index ix_urunler_uad on urunler (uad)' from rdb$database
      union all select 'IX_URUNLER_UBARKOD_LEN', 'create index ix_urunler_ubarkod_len on urunler computed by (char_length(ubarkod))' from rdb$database
      union all select 'IX_URUNLER_OBRK2_LEN', 'create index ix_urunler_obrk2_len on urunler computed by (char_length(obrk2))' from rdb$database
      union all select 'IX_STOK_STUID_STTIP', 'create index ix_stok_stuid_sttip on stok (stuid, sttip)' from rdb$database
      union all select 'IX_STOK_STASFNO', 'create index ix_stok_stasfno on stok (stasfno)' from rdb$database
      union all select 'IX_STOK_STASID', 'create index ix_stok_stasid on stok (stasid)' from rdb$database
      union all select 'IX_CARIKART_CHMFID_CKODTIP', 'create index ix_carikart_chmfid_ckodtip on carikart (chmfid, ckodtip)' from rdb$database
      union all select 'IX_CARIKART_CKASFID', 'create index ix_carikart_ckasfid on carikart (ckasfid)' from rdb$database
      union all select 'IX_SFATDETAY_SFATUID', 'create index ix_sfatdetay_sfatuid on sfatdetay (sfatuid)' from rdb$database
      union all select 'IX_SFATDETAY_SFATBASID', 'create index ix_sfatdetay_sfatbasid on sfatdetay (sfatbasid)' from rdb$database
      union all select 'IX_SBASLIK_SATFATNO_NUM', 'create index ix_sbaslik_satfatno_num on sbaslik computed by '
        || '(case when trim(satfatno) similar to ''[0-9]{1,18}'' then cast(trim(satfatno) as bigint) end)' from rdb$database
      union all select 'IX_CARI_CFIRMAADI_TR', 'create index ix_cari_cfirmaadi_tr on cari computed by (cast(replace(replace('
        || 'replace(replace(replace(replace(upper(replace(left(cfirmaadi, 30), ''i'', ''İ'')), ''Ç'', ''C~''), ''Ğ'', ''G~''), '
        || '''İ'', ''I~''), ''Ö'', ''O~''), ''Ş'', ''S~''), ''Ü'', ''U~'') as varchar(60)))' from rdb$database)
    into :name, :ddl do
  begin
    if (not exists(select 1 from rdb$indices where rdb$index_name = :name)) then
      execute statement ddl;
  end
end^
set term ;^
commit;
